#pragma once
// Stands in for the desktop and the user behind the album dialogs' actions:
// keeps every message box request, URL opened, beep and upload, and answers
// message boxes from a list (Ok once the list is used up).

#include "publish/ui/AlbumActions.h"

#include <QStringList>
#include <QUrl>

#include <deque>
#include <string>
#include <vector>

using namespace kestor;

struct AlbumActionsRecorder {
    std::vector<MessageRequest> Prompts;
    std::deque<QMessageBox::StandardButton> Answers;
    std::vector<QUrl> Opened;
    std::vector<std::string> Uploaded;
    int Beeps = 0;

    AlbumActions Actions(bool withUpload = true) {
        AlbumActions actions;
        actions.Prompt = [this](QWidget*, const MessageRequest& request) {
            Prompts.push_back(request);
            if (Answers.empty()) return QMessageBox::Ok;
            QMessageBox::StandardButton answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        actions.Open = [this](const QUrl& url) {
            Opened.push_back(url);
            return true;
        };
        actions.Beep = [this] { ++Beeps; };
        if (withUpload)
            actions.Upload = [this](const std::string& folder) { Uploaded.push_back(folder); };
        return actions;
    }

    // "title|text" of every message shown, in order.
    QStringList Shown() const {
        QStringList shown;
        for (const MessageRequest& request : Prompts)
            shown << request.Title + "|" + request.Text;
        return shown;
    }
};
