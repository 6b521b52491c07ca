#pragma once
// The modal message boxes widgets show, as a function object: the program uses
// ModalMessagePrompt, tests put in a function of their own that records the
// request and answers it, so no test has to click a real modal box.

#include <QMessageBox>
#include <QString>

#include <functional>

namespace kestor {

struct MessageRequest {
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Title;
    QString Text;
    QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
    QMessageBox::StandardButton DefaultButton = QMessageBox::NoButton;
};

// Shows `request` over `parent` and returns the button the user pressed.
using MessagePrompt =
    std::function<QMessageBox::StandardButton(QWidget* parent, const MessageRequest& request)>;

// The real thing: a QMessageBox run modally.
MessagePrompt ModalMessagePrompt();

} // namespace kestor
