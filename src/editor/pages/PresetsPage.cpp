/*
 * Shows the preset browser page: the source, category and search filters feed buildPresetRows, and
 * the resulting presetRows back the list box, for which the page itself is the model. Picking a
 * row, LOAD SELECTED and the three idea buttons apply a sound through the processor, then refresh
 * the editor's controls, the category filter and the list, in that order. The rebuildingList flag
 * stops the list box's synchronous selection reports from loading a preset while rows are
 * replaced. Painting splits into a backdrop layer (module frames, filter captions, list frame)
 * drawn by drawBackdrop and the two cards' live contents, which are rebuilt from freshly captured
 * preset data on each paint and repainted by a 125 ms timer. resized must run first, because every
 * drawing step reads the areas it sets.
 */
#include "editor/pages/PresetsPage.h"
#include "editor/EditorFont.h"
#include "editor/PluginEditor.h"
#include "editor/QuorindButtonLookAndFeel.h"
#include "editor/pages/ModulePanel.h"
#include "editor/pages/PageControlBinding.h"
#include "editor/pages/PresetCardText.h"
#include "processor/PluginProcessor.h"
#include "text/UnicodeWhiteSpace.h"

namespace
{
// Compared against the combo boxes' texts; favouritesSource is also written into the category box
// while the source is Favourites.
const juce::String allSources ("All");
const juce::String favouritesSource ("Favourites");
const juce::String allSoundsCategory ("All Sounds");

// Factory rows and tags use factoryAccent and user rows use userAccent; the module frames
// alternate between the two.
const juce::Colour factoryAccent (0xffe29a52);
const juce::Colour userAccent (0xffe9c07c);

// Buttons in member order; texts are UTF-8 (the favourite star).
struct ActionButtonSpec
{
    // A pointer to member, so the one static table can configure the buttons of whichever page
    // runs the constructor.
    juce::TextButton PresetsPage::* button;
    const char* utf8Text;
    const char* componentId;
};

// An empty box text falls back to whenEmpty, so a cleared or never-set filter still passes a
// usable value to buildPresetRows.
juce::String textOf (juce::ComboBox& box, const juce::String& whenEmpty)
{
    const auto text = box.getText();
    return text.isEmpty() ? whenEmpty : text;
}

// Takes 23 px off the top of content, which is passed by reference so that consecutive calls stack
// rows downwards. The label gets at most labelWidth, and the text gets whatever width is left.
void drawTextRow (juce::Graphics& g, juce::Rectangle<int>& content, const PresetCardRow& row, int labelWidth, juce::uint8 textAlpha)
{
    auto line = content.removeFromTop (23);
    g.setFont (editorFont (11.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x6b));
    g.drawFittedText (row.label, line.removeFromLeft (std::min (line.getWidth(), labelWidth)), juce::Justification::centredLeft, 1);
    g.setFont (editorFont (12.2f));
    g.setColour (juce::Colours::white.withAlpha (textAlpha));
    g.drawFittedText (row.text, line, juce::Justification::centredLeft, 1);
}

// Takes a 24 px row, with up to 90 px for the label and up to 44 px for the percentage; the track
// gets the rest. For a 300 px row that is 90 + 44 + a 166 px track. For a 100 px row the value
// column gets 10 px and the track 0. The track is inset 7 px top and bottom, which leaves 10 px of
// its 24.
void drawLevelBar (juce::Graphics& g, juce::Rectangle<int>& content, const PresetCardLevelBar& bar)
{
    const auto row = content.removeFromTop (24);
    const int w = row.getWidth(), h = row.getHeight();
    const int labelWidth = std::min (w, 90);
    const int valueWidth = std::min (w - labelWidth, 44);
    const int trackWidth = std::max (0, w - labelWidth - valueWidth);
    // Clamped so that the fill never outgrows the track and the printed percent matches the fill.
    const float level = juce::jlimit (0.0f, 1.0f, bar.value);

    g.setFont (editorFont (11.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x75));
    g.drawFittedText (bar.label, row.getX(), row.getY(), labelWidth, h, juce::Justification::centredLeft, 1);

    // Rows shorter than the track's margins get no track.
    const juce::Rectangle<float> track ((float) (row.getX() + labelWidth), (float) (row.getY() + 7),
                                        (float) trackWidth, trackWidth == 0 ? 0.0f : (float) std::max (0, h - 14));
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x61));
    g.fillRoundedRectangle (track, 4.0f);

    g.setColour (bar.accent.withAlpha ((juce::uint8) 0xbd));
    // The fill is inset 2 px inside the track. With a 166 px track and a level of 0.5 it is (166 -
    // 4) * 0.5 = 81 px wide.
    g.fillRoundedRectangle (track.getX() + 2.0f, track.getY() + 2.0f, std::max (track.getWidth() - 4.0f, 0.0f) * level,
                            std::max (track.getHeight() - 4.0f, 0.0f), 3.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xa8));
    g.drawFittedText (cardPercent (level), row.getRight() - valueWidth, row.getY(), valueWidth, h,
                      juce::Justification::centredRight, 1);
}
} // namespace

// The list box gets this page as its model at construction, so getNumRows may be called before
// presetRows is filled; an empty vector reports zero rows.
PresetsPage::PresetsPage (QuorindHalvoAudioProcessorEditor& e, QuorindHalvoAudioProcessor& p)
    : editor (e), processor (p), presetListBox ("Preset Browser", this)
{
    configurePageComboBox (sourceFilterBox, { allSources, "Factory", "User", favouritesSource }, PageComboStyle::presetBrowser);
    // Set without notification, so sourceChanged does not rebuild the list before the other
    // controls are configured.
    sourceFilterBox.setSelectedId (1, juce::dontSendNotification);
    sourceFilterBox.onChange = [this] { sourceChanged(); };

    configurePageComboBox (categoryFilterBox, { allSoundsCategory }, PageComboStyle::presetBrowser);
    // Category and search edits rebuild with keepSelection, so the playing preset stays
    // highlighted whenever it still passes the filters.
    categoryFilterBox.onChange = [this] { rebuildPresetList (true); };

    searchBox.setMultiLine (false, false);
    searchBox.setReturnKeyStartsNewLine (false);
    searchBox.setScrollbarsShown (false);
    searchBox.setJustification (juce::Justification::centredLeft);
    searchBox.setFont (editorFont (13.0f));
    searchBox.setTextToShowWhenEmpty ("Search preset name or category...", juce::Colours::white.withAlpha ((juce::uint8) 0x57));
    searchBox.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    searchBox.setColour (juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x1f));
    searchBox.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x7ae29a52));
    searchBox.setColour (juce::TextEditor::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xd6));
    searchBox.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x47e29a52));
    searchBox.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    searchBox.onTextChange = [this] { rebuildPresetList (true); };

    presetListBox.setRowHeight (34);
    presetListBox.setOutlineThickness (0);
    presetListBox.setMultipleSelectionEnabled (false);
    presetListBox.setClickingTogglesRowSelection (false);
    presetListBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    presetListBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

    // Static, so it is built once and shared by every page instance; the pointers to members make
    // it independent of any one instance.
    static const ActionButtonSpec buttonTable[] {
        { &PresetsPage::loadSelectedButton,    "LOAD SELECTED",               "primary-action" },
        { &PresetsPage::toggleFavouriteButton, "\xe2\x98\x85  FAVOURITE",     "secondary-action" },
        { &PresetsPage::saveUserPresetButton,  "SAVE USER PRESET",            "secondary-action" },
        { &PresetsPage::loadFromFileButton,    "LOAD FROM FILE",              "secondary-action" },
        { &PresetsPage::inspireButton,         "INSPIRE",                     "primary-action" },
        { &PresetsPage::evolveButton,          "EVOLVE",                      "secondary-action" },
        { &PresetsPage::factoryIdeaButton,     "FACTORY IDEA",                "primary-action" },
    };

    for (const auto& spec : buttonTable)
    {
        auto& button = this->*spec.button;
        button.setButtonText (juce::String::fromUTF8 (spec.utf8Text));
        button.setComponentID (spec.componentId);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0x33000000));
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
        // The shared look-and-feel is detached again in the destructor, before the buttons outlive
        // their use of it.
        button.setLookAndFeel (&quorindButtonLookAndFeel());
    }

    loadSelectedButton.onClick = [this] { loadSelectedRow(); };
    toggleFavouriteButton.onClick = [this] { toggleFavourite(); };
    saveUserPresetButton.onClick = [this] { editor.saveCurrentPreset(); };
    loadFromFileButton.onClick = [this] { editor.loadPresetFromDisk(); };
    // The two flags choose the mode: neither set gives a random sound, evolve varies the current
    // one, and factoryIdea starts from a factory preset.
    inspireButton.onClick = [this] { createInspiredPreset (false, false); };
    evolveButton.onClick = [this] { createInspiredPreset (true, false); };
    factoryIdeaButton.onClick = [this] { createInspiredPreset (false, true); };

    addAndMakeVisible (sourceFilterBox);
    addAndMakeVisible (categoryFilterBox);
    addAndMakeVisible (searchBox);
    addAndMakeVisible (presetListBox);
    for (auto* button : getActionButtons())
        addAndMakeVisible (*button);

    // The editor is still being built here: these touch only the page and the library.
    refreshCategories();
    // The first build selects nothing, whatever preset is playing.
    rebuildPresetList (false);

    // Eight ticks a second, each repainting only the two cards.
    startTimer (125);
}

PresetsPage::~PresetsPage()
{
    // Stopped first, so no timer callback can repaint while members are being destroyed.
    stopTimer();
    // Detaches the page as model, so the list box cannot call back into a half-destroyed page.
    presetListBox.setModel (nullptr);

    for (auto* button : getActionButtons())
        button->setLookAndFeel (nullptr);
    sourceFilterBox.setLookAndFeel (nullptr);
    categoryFilterBox.setLookAndFeel (nullptr);
}

std::array<juce::TextButton*, 7> PresetsPage::getActionButtons()
{
    return { &loadSelectedButton, &toggleFavouriteButton, &saveUserPresetButton, &loadFromFileButton,
             &inspireButton, &evolveButton, &factoryIdeaButton };
}

//==============================================================================
void PresetsPage::refreshCategories()
{
    // Read before clear(), which would otherwise drop the text that should be restored.
    const auto previous = textOf (categoryFilterBox, allSoundsCategory);
    const auto categories = processor.getFactoryCategories();

    categoryFilterBox.clear (juce::dontSendNotification);
    // Item ids are the list position plus one, because ComboBox ids must be nonzero. Skipped empty
    // names leave gaps in the ids but keep each id tied to its index in categories.
    for (int i = 0; i < categories.size(); ++i)
        if (categories[i].isNotEmpty())
            categoryFilterBox.addItem (categories[i], i + 1);

    // A previous text that the library no longer lists falls back to All Sounds. No notification
    // is sent, so this never triggers a rebuild by itself.
    categoryFilterBox.setText (categories.contains (previous) ? previous : allSoundsCategory, juce::dontSendNotification);
}

void PresetsPage::rebuildPresetList (bool keepSelection)
{
    // The name to reselect comes from the processor's current preset, not from the old selection,
    // so the highlight follows the playing sound rather than the last click.
    const auto selectName = keepSelection ? processor.currentPresetIdentity().name : juce::String();

    presetRows = buildPresetRows (processor, { textOf (sourceFilterBox, allSources),
                                               textOf (categoryFilterBox, allSoundsCategory),
                                               searchBox.getText() });

    {
        // The list box reports selection changes synchronously from here on; none may load.
        const juce::ScopedValueSetter<bool> rebuilding (rebuildingList, true);
        presetListBox.updateContent();

        // Only the first row with that name is matched; later rows with the same name are never
        // selected.
        const auto match = std::find_if (presetRows.begin(), presetRows.end(),
                                         [&selectName] (const PresetRow& row) { return row.name == selectName; });
        // An empty name never selects a row, even if some row's name is empty too.
        if (selectName.isNotEmpty() && match != presetRows.end())
            presetListBox.selectRow ((int) std::distance (presetRows.begin(), match));
        else
            presetListBox.deselectAllRows();
    }

    presetListBox.repaint();
}

int PresetsPage::getNumRows()
{
    return (int) presetRows.size();
}

void PresetsPage::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Out-of-range rows draw nothing, which covers the list box asking for a row beyond a shrunk
    // vector.
    if (rowNumber < 0 || rowNumber >= (int) presetRows.size())
        return;

    const auto& row = presetRows[(size_t) rowNumber];
    const auto accent = row.isFactory ? factoryAccent : userAccent;
    // The card is inset 8 px at the sides and 3 px at top and bottom of the row's cell.
    const juce::Rectangle<float> card (8.0f, 3.0f, (float) std::max (width - 16, 0), (float) std::max (height - 6, 0));

    if (rowIsSelected)
    {
        juce::ColourGradient fill (accent.withAlpha ((juce::uint8) 0x3d), card.getX(), card.getY(),
                                   juce::Colours::black.withAlpha ((juce::uint8) 0x1a), card.getRight(), card.getBottom(), false);
        // A darker stop a little past the middle, so the accent shows only near the card's
        // top-left corner.
        fill.addColour (0.55, juce::Colour (0xad18140f));
        g.setGradientFill (fill);
        g.fillRoundedRectangle (card, 8.0f);
        g.setColour (accent.withAlpha ((juce::uint8) 0x7a));
        // Offset by half a pixel and shrunk by one, so the 1.1 px outline lies inside the filled
        // card.
        g.drawRoundedRectangle (8.5f, 3.5f, std::max (card.getWidth() - 1.0f, 0.0f), std::max (card.getHeight() - 1.0f, 0.0f), 8.0f, 1.1f);
    }
    else
    {
        // Odd rows are slightly brighter, which stripes the list.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (rowNumber % 2 == 1 ? 0x0d : 0x08)));
        g.fillRoundedRectangle (card, 8.0f);
    }

    // The columns run 18 px in from each side. For a 600 px row the strip is 564 px: the tag takes
    // 74, the star 28, the category 126 and a 6 px gap, which leaves 330 for the name.
    juce::Rectangle<int> strip (18, 3, std::max (width - 36, 0), std::max (height - 6, 0));
    const auto tagColumn = strip.removeFromLeft (74);
    const auto starColumn = strip.removeFromRight (28);
    const auto categoryColumn = strip.removeFromRight (126);
    strip.removeFromRight (6);
    const auto nameColumn = strip;

    g.setFont (editorFont (10.2f));
    g.setColour (accent.withAlpha ((juce::uint8) (rowIsSelected ? 0xf2 : 0xa8)));
    g.drawFittedText (row.isFactory ? "FACTORY" : "USER", tagColumn, juce::Justification::centredLeft, 1);

    g.setFont (editorFont (13.2f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (rowIsSelected ? 0xf0 : 0xc7)));
    g.drawFittedText (row.name, nameColumn, juce::Justification::centredLeft, 1);

    g.setFont (editorFont (11.4f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (rowIsSelected ? 0xad : 0x73)));
    g.drawFittedText (row.category, categoryColumn, juce::Justification::centredRight, 1);

    if (row.isFavourite)
    {
        g.setFont (editorFont (16.0f));
        g.setColour (juce::Colour (0xebf7c167));
        g.drawFittedText (juce::String::fromUTF8 ("\xe2\x98\x85"), starColumn, juce::Justification::centred, 1);
    }
}

void PresetsPage::selectedRowsChanged (int lastRowSelected)
{
    // -1 arrives on deselection, including the deselectAllRows calls in this file. rebuildingList
    // drops the reports raised by rebuildPresetList. Any other in-range change loads the row at
    // once.
    if (lastRowSelected < 0 || rebuildingList || lastRowSelected >= (int) presetRows.size())
        return;

    processor.applyPresetAt (presetRows[(size_t) lastRowSelected].presetIndex);
    refreshAfterPresetChange();
}

//==============================================================================
void PresetsPage::refreshAfterPresetChange()
{
    // The categories are refilled before the rows, because rebuildPresetList reads the category
    // box's text.
    editor.refreshPresetControls();
    refreshCategories();
    rebuildPresetList (true);
    repaint();
}

void PresetsPage::sourceChanged()
{
    // With Favourites as the source, the category box shows Favourites and is disabled, so textOf
    // hands Favourites on as the category filter. Leaving Favourites resets the category only if
    // it still reads Favourites.
    if (sourceFilterBox.getText() != favouritesSource)
    {
        categoryFilterBox.setEnabled (true);
        if (categoryFilterBox.getText() == favouritesSource)
            categoryFilterBox.setText (allSoundsCategory, juce::dontSendNotification);
    }
    else
    {
        categoryFilterBox.setText (favouritesSource, juce::dontSendNotification);
        categoryFilterBox.setEnabled (false);
    }

    rebuildPresetList (true);
}

void PresetsPage::loadSelectedRow()
{
    // The same guards as selectedRowsChanged, apart from the rebuild flag, which cannot be set
    // during a button click.
    if (presetListBox.getNumSelectedRows() == 0)
        return;

    const int row = presetListBox.getSelectedRow (0);
    if (row < 0 || row >= (int) presetRows.size())
        return;

    processor.applyPresetAt (presetRows[(size_t) row].presetIndex);
    refreshAfterPresetChange();
}

void PresetsPage::toggleFavourite()
{
    // The page refreshes only when the editor reports that the toggle took effect.
    if (editor.toggleCurrentPresetFavourite())
        refreshAfterPresetChange();
}

void PresetsPage::createInspiredPreset (bool evolve, bool factoryIdea)
{
    QuorindHalvoAudioProcessor::PresetData record;

    if (factoryIdea)
    {
        // Trimmed, so stray spaces typed or stored around the category still match.
        const auto category = trimUnicodeWhiteSpace (categoryFilterBox.getText());
        const auto candidates = factoryIdeaCandidates (processor, category);

        if (! candidates.empty())
        {
            const auto count = (juce::uint32) candidates.size();
            // The seed mixes the millisecond counter, the page's address and the candidate count,
            // so quick repeated clicks on different pages draw different picks.
            const auto seed = juce::Time::getMillisecondCounter()
                              ^ (juce::uint32) reinterpret_cast<juce::pointer_sized_uint> (this)
                              ^ (count * 7919u);
            // The seed is narrowed to 32 bits and then sign-extended into juce::Random's 64-bit
            // seed.
            juce::Random random ((juce::int64) (juce::int32) seed);
            // nextInt(count) returns 0..count-1, so the index always lies within candidates.
            record = processor.getPresetData (candidates[(size_t) random.nextInt ((int) count)]);
        }
        else
        {
            // A category only user presets carry: a new sound filed under it.
            record = processor.createRandomQuorindPreset();
            if (isSpecificCategory (category))
                record.category = category;
        }

        // The prefix is added in both branches, to a random sound's name as well as to a picked
        // factory name.
        record.name = "Factory Idea - " + record.name;
    }
    else
    {
        record = evolve ? processor.evolveCurrentQuorindPreset() : processor.createRandomQuorindPreset();
    }

    // Applied before any refresh, so the refresh steps below read the new sound from the
    // processor.
    processor.applyPresetData (record);

    const auto shownText = factoryIdea ? juce::String ("Factory Idea")
                           : evolve    ? PresetBarController::evolvedSoundText
                                       : PresetBarController::inspiredSoundText;
    // The editor's preset combo shows a mode label instead of a preset name. It is set without
    // notification, so the combo does not load anything itself.
    editor.presetCombo.setText (shownText, juce::dontSendNotification);
    editor.updatePresetFavouriteButton();
    // Outside the rebuild guard; the resulting -1 report is dropped by selectedRowsChanged's
    // negative check.
    presetListBox.deselectAllRows();
    refreshCategories();
    rebuildPresetList (true);
    repaint();
}

//==============================================================================
void PresetsPage::resized()
{
    // Invalidated because drawBackdrop draws from the areas and the list bounds that are set
    // below.
    backdrop.invalidate();
    // The page is split into a 640 px left column (browser 470 px high, then actions) and a right
    // column (summary 286 px high, then snapshot), with 14 px gaps between them.
    auto r = getLocalBounds().reduced (22, 20);
    auto left = r.removeFromLeft (640);
    r.removeFromLeft (14);
    auto right = r;

    browserArea = left.removeFromTop (470);
    left.removeFromTop (14);
    actionsArea = left;

    summaryArea = right.removeFromTop (286);
    right.removeFromTop (14);
    snapshotArea = right;

    auto content = browserArea.reduced (18, 52);
    auto filterRow = content.removeFromTop (56);
    // The top 22 px stay free for the SOURCE, CATEGORY and SEARCH captions drawn by drawBackdrop.
    // The 132 and 178 px widths and the 10 px gaps below must stay in step with those captions.
    filterRow.removeFromTop (22);
    sourceFilterBox.setBounds (filterRow.removeFromLeft (132));
    filterRow.removeFromLeft (10);
    categoryFilterBox.setBounds (filterRow.removeFromLeft (178));
    filterRow.removeFromLeft (10);
    searchBox.setBounds (filterRow);
    content.removeFromTop (10);
    // Keeps the bottom clear for the visible-presets count drawn in paint.
    content.removeFromBottom (18);
    presetListBox.setBounds (content);

    auto actions = actionsArea.reduced (18, 52);
    // Places the buttons left to right with 10 px gaps between them and none before the first;
    // each button keeps its given width.
    const auto placeRow = [] (juce::Rectangle<int> row, std::initializer_list<std::pair<juce::TextButton*, int>> buttons)
    {
        bool first = true;
        for (const auto& [button, width] : buttons)
        {
            if (! first)
                row.removeFromLeft (10);
            button->setBounds (row.removeFromLeft (width));
            first = false;
        }
    };

    // 130 + 10 + 130 + 10 + 160 = 440 px; the second row takes 574 px, which fits the 604 px left
    // after the 18 px insets.
    placeRow (actions.removeFromTop (32), { { &inspireButton, 130 }, { &evolveButton, 130 }, { &factoryIdeaButton, 160 } });
    actions.removeFromTop (12);
    placeRow (actions.removeFromTop (32), { { &loadSelectedButton, 142 }, { &toggleFavouriteButton, 126 },
                                            { &saveUserPresetButton, 144 }, { &loadFromFileButton, 132 } });
}

void PresetsPage::paint (juce::Graphics& g)
{
    // The cards' texts and the count change; their frames, the captions and the list's frame
    // are fixed by the layout. Neither part overlaps the other.
    backdrop.paint (g, getLocalBounds(), [this] (juce::Graphics& layer) { drawBackdrop (layer); });
    drawCurrentPresetSummary (g, summaryArea);
    drawEngineSnapshot (g, snapshotArea);

    g.setFont (editorFont (11.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x73));
    // Drawn on every paint rather than into the backdrop, because the row count changes with each
    // rebuild.
    g.drawFittedText (juce::String ((int) presetRows.size()) + " visible presets",
                      browserArea.reduced (18, 12).removeFromBottom (22), juce::Justification::centredLeft, 1);
}

void PresetsPage::drawBackdrop (juce::Graphics& g) const
{
    // Both ends of the gradient share one colour; only the stop at 0.52 differs from them, shading
    // the middle.
    const auto w = (float) getWidth(), h = (float) getHeight();
    juce::ColourGradient background (juce::Colour (0xff130f0b), 0.0f, 0.0f, juce::Colour (0xff130f0b), w, h, false);
    background.addColour (0.52, juce::Colour (0xff140f0c));
    g.setGradientFill (background);
    g.fillRect (getLocalBounds());

    drawModule (g, browserArea, "Preset browser", "factory, user, favourites, categories and search", factoryAccent, ModuleLook::presets);
    drawModule (g, actionsArea, "Preset actions", "main tab preset system remains the fast browser", userAccent, ModuleLook::presets);
    drawModule (g, summaryArea, "Current preset", "active sound overview", factoryAccent, ModuleLook::presets);
    drawModule (g, snapshotArea, "Quorind engine snapshot", "exciter, body, string, motion, fx and factory design notes",
                userAccent, ModuleLook::presets);

    g.setFont (editorFont (10.5f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x6b));
    auto captions = browserArea.reduced (18, 50).removeFromTop (24);
    g.drawFittedText ("SOURCE", captions.removeFromLeft (132), juce::Justification::centredLeft, 1);
    captions.removeFromLeft (10);
    g.drawFittedText ("CATEGORY", captions.removeFromLeft (178), juce::Justification::centredLeft, 1);
    captions.removeFromLeft (10);
    g.drawFittedText ("SEARCH", captions, juce::Justification::centredLeft, 1);

    // One pixel larger than the list box, so the frame surrounds it. This works only after resized
    // has placed the list.
    const auto listFrame = presetListBox.getBounds().toFloat().expanded (1.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x47));
    g.fillRoundedRectangle (listFrame, 10.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1c));
    g.drawRoundedRectangle (listFrame, 10.0f, 1.0f);
}

void PresetsPage::drawCurrentPresetSummary (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // Captured again on every paint, so the card shows the sound's current values rather than
    // those at load time.
    const auto sound = processor.captureCurrentPresetData();
    const auto identity = processor.currentPresetIdentity();

    auto content = area.reduced (18, 52);
    // A 46 px header: the name in the top 25 px, then the info line in the remaining 21 px.
    auto header = content.removeFromTop (46);
    g.setFont (editorFont (22.0f));
    g.setColour (juce::Colour (0xffeaaf73));
    g.drawFittedText (identity.name, header.removeFromTop (25), juce::Justification::centredLeft, 1);
    g.setFont (editorFont (12.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x8f));
    g.drawFittedText (currentPresetInfoLine (identity.isFactory, identity.category, sound.morphMode), header, juce::Justification::centredLeft, 1);

    content.removeFromTop (8);
    // Five rows of 23 px, stacked by drawTextRow.
    for (const auto& row : currentPresetRows (sound))
        drawTextRow (g, content, row, 98, 0xd1);
}

void PresetsPage::drawEngineSnapshot (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto sound = processor.captureCurrentPresetData();

    auto content = area.reduced (18, 52);
    // Six bars of 24 px (144 px), then a 12 px gap, four 23 px rows and a 10 px gap; the note
    // below gets at most three lines of whatever height remains.
    for (const auto& bar : engineSnapshotBars (sound))
        drawLevelBar (g, content, bar);

    content.removeFromTop (12);
    for (const auto& row : engineSnapshotRows (sound))
        drawTextRow (g, content, row, 84, 0xcc);

    content.removeFromTop (10);
    g.setFont (editorFont (11.0f));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x75));
    g.drawFittedText ("Factory Idea creates an unsaved factory-candidate sound from the current category. "
                      "Save it as User first, then later we can hard-code the best ones into the built-in factory list.",
                      content, juce::Justification::topLeft, 3);
}

void PresetsPage::timerCallback()
{
    // A hidden page skips repainting; its list is still kept current by the editor's refreshes.
    if (! isShowing())
        return;

    for (const auto& card : { summaryArea, snapshotArea })
    {
        // Each card is grown by 4 px and clipped to the page, so only the cards repaint, never the
        // list or the filters.
        const auto dirty = card.expanded (4).getIntersection (getLocalBounds());
        if (! dirty.isEmpty())
            repaint (dirty);
    }
}
