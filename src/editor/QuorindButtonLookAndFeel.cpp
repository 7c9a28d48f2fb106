#include "editor/QuorindButtonLookAndFeel.h"

QuorindButtonLookAndFeel& quorindButtonLookAndFeel()
{
    // Built on first use, after the framework's colours exist, and kept until the program ends.
    static QuorindButtonLookAndFeel instance;
    return instance;
}
