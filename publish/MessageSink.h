#pragma once
// Where core operations send the messages the user must see. The desktop
// program shows each as a modal message box; kestor-cli prints them; tests
// record them.

#include <string>

namespace kestor {

enum class MessageIcon { None, Information, Warning, Error };

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    // Returns once the user has acknowledged the message.
    virtual void ShowMessage(const std::string& text, const std::string& title,
                             MessageIcon icon) = 0;
};

} // namespace kestor
