#pragma once
// A real FTP server for tests: pyftpdlib on 127.0.0.1, on a port of its own
// choosing, started by the test and stopped when the object goes.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

// Uploads go straight to the test servers, whatever the environment says.
inline void IgnoreProxies() {
    for (const char* name : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
}

// A pyftpdlib server on 127.0.0.1 with these accounts, all rooted at home/:
// kes (everything), reader (list only), filer (may store but not make
// folders); anonymous logins land in anon/ with full rights. Arguments: the
// root, the log, the port (0: any free one) and, for explicit TLS required on
// control and data connections, a PEM file with certificate and key.
inline const char* kFtpTestServerScript = R"PY(
import sys, logging, warnings
warnings.simplefilter('ignore')
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, log = sys.argv[1], sys.argv[2]
port = int(sys.argv[3]) if len(sys.argv) > 3 else 0
cert = sys.argv[4] if len(sys.argv) > 4 else ''
if cert:
    from pyftpdlib.handlers import TLS_FTPHandler as FTPHandler
    FTPHandler.certfile = cert
    FTPHandler.tls_control_required = True
    FTPHandler.tls_data_required = True
    # libcurl starts the TLS handshake of a passive data connection before it
    # sends the transfer command; pyftpdlib would take the early bytes for a
    # closed connection and drop it.
    class DTP(FTPHandler.dtp_handler):
        def readable(self):
            if self._ssl_accepting or self._ssl_want_read:
                return True
            if not self.receive and not self._initialized:
                return False
            return self.receive
    FTPHandler.dtp_handler = DTP
logging.basicConfig(filename=log, level=logging.DEBUG, format='%(message)s')
users = DummyAuthorizer()
users.add_user('kes', 'secret', root + '/home', perm='elradfmwMT')
users.add_user('reader', 'secret', root + '/home', perm='elr')
users.add_user('filer', 'secret', root + '/home', perm='elrw')
users.add_anonymous(root + '/anon', perm='elradfmw')
FTPHandler.authorizer = users
FTPHandler.auth_failed_timeout = 0
server = FTPServer(('127.0.0.1', port), FTPHandler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)PY";

// A server written in Python, started with `args` after its script, that
// prints the port it listens on as its first line. Stopped with the object.
class PythonPortServer {
public:
    PythonPortServer(const char* script, const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<const char*> argv{"/usr/bin/python3", "-c", script};
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv.data()),
                        environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        port_ = ReadPort(out[0]);
        ::close(out[0]);
    }
    ~PythonPortServer() { Stop(); }
    // Ends the server at once, as a crash or a dropped line would: open
    // connections break off.
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    PythonPortServer(const PythonPortServer&) = delete;
    PythonPortServer& operator=(const PythonPortServer&) = delete;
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

class FtpTestServer {
public:
    // `port` 0 picks a free one; a given port lets a test start the server
    // again where a client expects it. `certificate` (PEM, with the key)
    // makes it require explicit TLS.
    explicit FtpTestServer(const std::filesystem::path& root, int port = 0,
                           const std::string& certificate = std::string())
        : root_(Prepared(root)),
          server_(kFtpTestServerScript,
                  {root.string(), LogPath().string(), std::to_string(port), certificate}) {}

    int Port() const { return server_.Port(); }
    void Stop() { server_.Stop(); }
    std::filesystem::path Home() const { return root_ / "home"; }
    std::filesystem::path Anon() const { return root_ / "anon"; }
    std::filesystem::path LogPath() const { return root_ / "server.log"; }

    // The commands the server received, in order ("MKD /a", "STOR x", ...).
    std::vector<std::string> Commands() const {
        std::vector<std::string> commands;
        std::ifstream log(LogPath());
        for (std::string line; std::getline(log, line);) {
            size_t arrow = line.find("] <- ");
            if (arrow != std::string::npos) commands.push_back(line.substr(arrow + 5));
        }
        return commands;
    }
    int Sessions() const {
        std::ifstream log(LogPath());
        int count = 0;
        for (std::string line; std::getline(log, line);)
            if (line.find("FTP session opened") != std::string::npos) ++count;
        return count;
    }

private:
    static std::filesystem::path Prepared(const std::filesystem::path& root) {
        std::filesystem::create_directories(root / "home");
        std::filesystem::create_directories(root / "anon");
        return root;
    }

    std::filesystem::path root_;
    PythonPortServer server_;
};

// A self-signed certificate for 127.0.0.1, made with openssl in `folder`:
// "server.pem" holds key and certificate for the server, "ca.pem" the
// certificate alone, for the client that is told to trust it. False when
// openssl failed.
inline bool MakeSelfSignedCertificate(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::string key = (folder / "key.pem").string();
    const std::string ca = (folder / "ca.pem").string();
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + ca + "' >/dev/null 2>&1 && cat '" + key + "' '" + ca + "' > '" +
        (folder / "server.pem").string() + "'";
    return std::system(command.c_str()) == 0;
}
