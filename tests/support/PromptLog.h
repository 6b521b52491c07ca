#pragma once
// Stands in for the user at every message box: keeps what was shown and
// answers from a list (Ok once the list is used up).

#include "widgets/MessagePrompt.h"

#include <deque>
#include <vector>

using namespace kestor;

struct PromptLog {
    std::vector<MessageRequest> Requests;
    std::deque<QMessageBox::StandardButton> Answers;

    MessagePrompt Prompt() {
        return [this](QWidget*, const MessageRequest& request) {
            Requests.push_back(request);
            if (Answers.empty()) return QMessageBox::Ok;
            const QMessageBox::StandardButton answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
    }
};
