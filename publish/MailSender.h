#pragma once
// "Email to friends": packs a generated album into a zip archive in the
// temporary folder and hands it to the user's mail client as the attachment
// of a new message, whose compose window the client opens.

#include "publish/MessageSink.h"

#include <string>

namespace kestor {

// Who mails: the two callers word their failure messages differently.
enum class MailCaller {
    AlbumResult,  // the View Album dialog, right after generating
    AlbumHistory, // the album history
};

// Zips `albumFolder` as "<archiveTitle>.zip" ("MyAlbum.zip" when the title is
// empty) in the temporary folder, replacing an earlier archive of that name,
// and opens a new message with `subject` and the archive attached. True when
// the mail client took the message.
bool MailAlbumFolder(const std::string& albumFolder, const std::string& archiveTitle,
                     const std::string& subject, MailCaller caller, IMessageSink& messages);

// Opens the mail client's compose window through xdg-email. Every text may be
// empty, in which case it is left out. True when xdg-email reported success.
bool SendMailWithAttachment(const std::string& recipientAddress, const std::string& recipientName,
                            const std::string& subject, const std::string& body,
                            const std::string& attachmentPath, IMessageSink& messages);

// The archive's path for a title inside `tempFolder` (which ends with "/").
std::string MailArchivePath(const std::string& tempFolder, const std::string& archiveTitle);

} // namespace kestor
