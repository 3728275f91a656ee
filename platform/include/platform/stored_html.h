#pragma once
// The browser engine writes every tag name in lower case ("<img", "<a href"),
// while stored question content writes pictures and links as "<IMG" and "<A"
// and the readers of stored content look for exactly those. Content read
// from the editor is put into the stored form before it is saved, so that it
// matches content made elsewhere. Qt-free.

#include <string>
#include <string_view>

namespace platform {

// Upper-cases the names of img and a start and end tags ("<IMG src=...",
// "<A href=...", "</A>"); everything else (other tags, attributes, text,
// comments, the insides of script and style) stays byte for byte. Takes UTF-8
// or GBK alike: only ASCII bytes are looked at, and no GBK trail byte is
// '<', '>', '=' or a quote.
std::string WithStoredTagCase(std::string_view html);

}  // namespace platform
