#include "text/Utf8CString.h"
#include "text/TextDecoding.h"

#include <cstring>

bool isValidUtf8CString (const char* text)
{
    return text != nullptr && isValidUtf8 (text, std::strlen (text));
}
