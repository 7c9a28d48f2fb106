#pragma once

// True when there is a text and its bytes up to the null are well-formed UTF-8. Names from
// the system (the environment, the command line, the working folder) come as such bytes,
// and the framework reads any other as another name.
bool isValidUtf8CString (const char* text);
