#pragma once
// Stand-ins for the user in the wizard tests: message boxes answered from a
// list, and dialogs whose exec() runs a script on the real dialog (clicking
// its real buttons) instead of waiting for a person.

#include "widgets/MessagePrompt.h"

#include "tests/support/PromptLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

using namespace kestor;

namespace wizard_test {

using ::PromptLog;

// A dialog of type D whose exec() runs `script` on itself and returns the
// result the script's clicks left (0, as Cancel, when it clicked nothing).
template <class D> class Scripted : public D {
public:
    template <class... Args>
    explicit Scripted(std::function<void(D&)> script, Args&&... args)
        : D(std::forward<Args>(args)...), script_(std::move(script)) {}

    int exec() override {
        script_(*this);
        return this->result();
    }

private:
    std::function<void(D&)> script_;
};

// Creates `folder` below `root` holding empty files of the given names
// (names may contain "/" for deeper folders).
inline QString MakeFolder(const QString& root, const QString& folder, const QStringList& files) {
    const QString path = QDir(root).filePath(folder);
    QDir().mkpath(path);
    for (const QString& name : files) {
        const QString file = QDir(path).filePath(name);
        QDir().mkpath(QFileInfo(file).path());
        QFile(file).open(QIODevice::WriteOnly);
    }
    return path;
}

} // namespace wizard_test
