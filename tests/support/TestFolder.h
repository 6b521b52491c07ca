#pragma once
// A folder of the running test's own under the temporary folder, new and
// empty: <tmp>/kestor-<tag>-<pid>-<suite>-<test>. Tests of one run never share
// one, and parallel runs (ctest -j) never meet.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path FreshTestFolder(const std::string& tag) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "-" + test->name() : "";
    for (char& c : name)
        if (c == '/') c = '_'; // parameterised tests: "Suite/Test/0"
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("kestor-" + tag + "-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
