#include "editor/PresetWarning.h"

void showPresetWarning (const juce::String& title, const juce::String& message, juce::Component* associatedComponent)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", associatedComponent);
}
