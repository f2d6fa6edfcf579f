#ifndef QUARVEL_PLATFORM_WEB_BASE64_H
#define QUARVEL_PLATFORM_WEB_BASE64_H

#include <string>

// Bytes as base64 text (the standard alphabet, padded with '='), as a page's atob() reads it.
std::string base64_encode(const std::string& bytes);

#endif
