/*
 * Builds the real prompt, a lambda that runs a QMessageBox modally over the parent and returns
 * exec's result as the pressed button.
 */
#include "widgets/MessagePrompt.h"

namespace kestor {

MessagePrompt ModalMessagePrompt() {
    return [](QWidget* parent, const MessageRequest& request) {
        QMessageBox box(request.Icon, request.Title, request.Text, request.Buttons, parent);
        if (request.DefaultButton != QMessageBox::NoButton)
            box.setDefaultButton(request.DefaultButton);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    };
}

} // namespace kestor
