#pragma once
// What the publishing dialog tests share: a message prompt that records and
// answers, finding controls by the name they expose, a server that never
// answers, and a slow FTP server that keeps an upload in flight.

#include "platform/ProgramFolders.h"
#include "publish/FtpSiteList.h"
#include "settings/SettingsProfile.h"
#include "widgets/MessagePrompt.h"

#include "tests/support/FtpTestServer.h"
#include "tests/support/SilentServer.h"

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

using namespace kestor;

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
    explicit SlowFtpServer(const std::filesystem::path& home)
        : server_(kSlowFtpServerScript, {Prepared(home).string()}) {}
    int Port() const { return server_.Port(); }

private:
    static std::filesystem::path Prepared(const std::filesystem::path& home) {
        std::filesystem::create_directories(home);
        return home;
    }

    PythonPortServer server_;
};

} // namespace publish_ui_test
