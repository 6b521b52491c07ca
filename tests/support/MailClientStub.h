#pragma once
// Puts a small script in front of xdg-email on PATH and points the temporary
// folder at a folder of the test's own, so that mailing an album writes its
// archive where the test can check it and "opens the mail client" by
// recording the arguments. Restores PATH and TMPDIR when it goes.
//
// The script writes its arguments, each ended by a zero byte, to "args",
// adds a line to "calls" for every run, and exits with the status in "exit"
// (0 when that file is missing).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class MailClientStub {
public:
    MailClientStub()
        : savedPath_(qgetenv("PATH")), savedTmp_(qgetenv("TMPDIR")),
          hadTmp_(qEnvironmentVariableIsSet("TMPDIR")) {
        QDir root(work_.path());
        root.mkpath("bin");
        root.mkpath("tmp");
        const QString script = root.filePath("bin/xdg-email");
        QFile file(script);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#!/bin/sh\n"
                       "here=\"$(dirname \"$0\")/..\"\n"
                       "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$here/args\"\n"
                       "echo run >> \"$here/calls\"\n"
                       "exit $(cat \"$here/exit\" 2>/dev/null || echo 0)\n");
            file.close();
        }
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", root.filePath("bin").toUtf8() + ":" + savedPath_);
        qputenv("TMPDIR", root.filePath("tmp").toUtf8());
    }
    ~MailClientStub() {
        qputenv("PATH", savedPath_);
        if (hadTmp_)
            qputenv("TMPDIR", savedTmp_);
        else
            qunsetenv("TMPDIR");
    }
    MailClientStub(const MailClientStub&) = delete;
    MailClientStub& operator=(const MailClientStub&) = delete;

    // The temporary folder the archives go to, ending with "/".
    QString TempFolder() const { return work_.path() + "/tmp/"; }

    void ExitWith(int status) {
        QFile file(work_.path() + "/exit");
        if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::number(status));
    }

    QStringList Arguments() const {
        QFile file(work_.path() + "/args");
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList arguments;
        for (const QByteArray& argument : file.readAll().split('\0'))
            arguments << QString::fromUtf8(argument);
        arguments.removeLast(); // after the last terminator
        return arguments;
    }

    int Calls() const {
        QFile file(work_.path() + "/calls");
        if (!file.open(QIODevice::ReadOnly)) return 0;
        return file.readAll().count('\n');
    }

    // Whether `unzip -t` finds the archive sound.
    static bool ArchiveIsSound(const QString& archive) {
        QProcess unzip;
        unzip.start("unzip", {"-t", archive});
        return unzip.waitForFinished(60000) && unzip.exitStatus() == QProcess::NormalExit &&
               unzip.exitCode() == 0;
    }

    // The member names as `unzip -Z1` lists them.
    static QStringList ArchiveNames(const QString& archive) {
        QProcess unzip;
        unzip.start("unzip", {"-Z1", archive});
        if (!unzip.waitForFinished(60000)) return {};
        return QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QByteArray savedPath_;
    QByteArray savedTmp_;
    bool hadTmp_;
    QTemporaryDir work_;
};
