#include "editor/QuorindComboLookAndFeel.h"

QuorindComboLookAndFeel& quorindComboLookAndFeel()
{
    // Built on first use, after the framework's colours exist, and kept until the program ends.
    static QuorindComboLookAndFeel instance;
    return instance;
}
