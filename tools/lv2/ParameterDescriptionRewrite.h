#pragma once

#include <string>

// Mends the parameter descriptions that the framework writes into an LV2 bundle's dsp.ttl.
// Hosts send and receive a parameter's plain value (a choice's item index), but the
// framework places every enumeration's scale points at 0..1, whatever the range. Each
// scale point k of an enumeration with N points moves to minimum + k x (maximum - minimum)
// / (N - 1), the value that selects item k; every default, minimum, maximum and scale
// point value is written as a decimal literal, as hosts and validators read them as floats.
// Every other byte stays as it was, and a mended document comes back unchanged.
//
// Returns false with a message when the document cannot be read or an enumeration lacks
// its range; output is then left alone.
bool rewriteParameterDescriptions (const std::string& document, std::string& output, std::string& errorMessage);
