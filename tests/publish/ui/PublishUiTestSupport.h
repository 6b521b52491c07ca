#pragma once
// What the publishing dialog tests share: a message prompt that records and
// answers, finding controls by the name they expose, a server that never
// answers, and a slow FTP server that keeps an upload in flight.

#include "platform/ProgramFolders.h"
#include "publish/FtpSiteList.h"
#include "settings/SettingsProfile.h"
#include "widgets/MessagePrompt.h"

#include <QFile>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace publish_ui_test {

// Stands in for the message boxes: keeps every request, answers Ok.
struct RecordedPrompts {
    std::vector<MessageRequest> requests;
};

inline MessagePrompt RecordingPrompt(const std::shared_ptr<RecordedPrompts>& record) {
    return [record](QWidget*, const MessageRequest& request) {
        record->requests.push_back(request);
        return QMessageBox::Ok;
    };
}

// The control under `root` whose accessible name is `name`.
template <class T> T* Named(QWidget* root, const QString& name) {
    for (T* control : root->findChildren<T*>())
        if (control->accessibleName() == name) return control;
    return nullptr;
}

// A fresh configuration folder: no site list, a profile file with `lines`.
inline void ResetConfig(const std::string& profileLines = std::string()) {
    std::filesystem::create_directories(ConfigFolder());
    QFile::remove(QString::fromStdString(FtpSiteList::DefaultPath()));
    std::ofstream(SettingsProfile::DefaultPath(), std::ios::trunc) << "[Settings]\n"
                                                                   << profileLines;
}

// The profiles of "sites.dat" as the file holds them.
inline std::vector<CFtpSite> SavedSites() {
    FtpSiteList list;
    list.Load();
    return list.Sites();
}

// A server that accepts connections (the kernel does, from its backlog) and
// never says a word.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(fd_, 4);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// pyftpdlib on 127.0.0.1 with the account kes/secret rooted at home/, reading
// uploads at 64 KiB a second: a file of some megabytes stays in flight long
// enough to be seen and cancelled, whatever the machine's speed.
inline const char* const kSlowFtpServerScript = R"PY(
import sys, logging, warnings
warnings.simplefilter('ignore')
logging.disable(logging.CRITICAL)
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
users = DummyAuthorizer()
users.add_user('kes', 'secret', sys.argv[1], perm='elradfmwMT')
ThrottledDTPHandler.read_limit = 65536
FTPHandler.authorizer = users
FTPHandler.dtp_handler = ThrottledDTPHandler
server = FTPServer(('127.0.0.1', 0), FTPHandler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)PY";

class SlowFtpServer {
public:
    explicit SlowFtpServer(const std::filesystem::path& home) {
        std::filesystem::create_directories(home);
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string homeText = home.string();
        const char* argv[] = {"/usr/bin/python3", "-c", kSlowFtpServerScript, homeText.c_str(),
                              nullptr};
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        port_ = ReadPort(out[0]);
        ::close(out[0]);
    }
    ~SlowFtpServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    SlowFtpServer(const SlowFtpServer&) = delete;
    SlowFtpServer& operator=(const SlowFtpServer&) = delete;
    int Port() const { return port_; }

private:
    static int ReadPort(int fd) {
        std::string text;
        char c;
        pollfd waitFor{fd, POLLIN, 0};
        while (::poll(&waitFor, 1, 10000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n')
            text += c;
        return text.empty() ? 0 : std::stoi(text);
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

// Uploads go straight to the test servers, whatever the environment says.
inline void IgnoreProxies() {
    for (const char* name : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
}

} // namespace publish_ui_test
