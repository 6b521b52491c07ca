#pragma once
// Pages are expanded as UTF-8 and written in the character set the album asks
// for ("CharSet"), so that the bytes agree with the page's <meta charset>.
// Characters the set cannot hold become numeric character references (&#8364;),
// which every browser reads back as the character.

#include <string>

namespace kestor {

// The page in `charset`. UTF-8 itself, an empty name and names the system
// cannot convert to leave the page as it is.
std::string EncodePage(const std::string& utf8, const std::string& charset);

} // namespace kestor
