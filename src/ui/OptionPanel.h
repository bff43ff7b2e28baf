#pragma once
// The options dialog: music and sound-effect volume (0 to 10), the friends'
// pictures on or off, credits, the privacy policy, the how-to panel (Japanese
// only), and the record's safety tools: going back to the record of one of
// the last three starts, and export and import of the record as one text.
//
// Replacing the live record never loses one: the record in play is first put
// at the head of the start-up history (<key>.json.1..3 in the data folder),
// and an entry pushed out of the history is copied to
// <key>.json.replaced-<time> before anything moves.
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/SaveData.h"
#include "ui/DialogPanel.h"

namespace qv {

// What a record text holds, as the options show it before it becomes live.
struct RecordSummary {
    int heroLevel = 1;
    int reincarnations = 0;
    int playSeconds = 0;
};

// The record a text holds, read as a start reads it (the record's own loader,
// then BoundLoaded) without touching the live record or the store. nullopt,
// with the reason in *why, when the loader refuses it or, with everyKey, when
// it lacks one of the record's keys: a pasted text must be a whole record (an
// unrelated or cut-down object would otherwise load as a new one), while the
// game's own start-up copies may come from a build with fewer keys.
std::optional<SaveData> ReadRecordText(std::string_view text, std::string* why, bool everyKey = true);
RecordSummary SummaryOf(const SaveData& sd);
// "Lv.120 転生3回 プレイ 1:02:03" in the current language.
std::string SummaryLine(const RecordSummary& s);

inline constexpr std::size_t kStartHistoryLength = 3;
// The texts of the start-up history in dir, newest first; an entry that is
// missing or is not a whole record is nullopt. Reads only.
std::array<std::optional<std::string>, kStartHistoryLength> ReadStartHistory(const std::filesystem::path& dir);
// Puts currentText at the head of the history in dir. Entry `taken` (1..3;
// 0 none) is the one becoming live and leaves the history; the others move
// down and gaps close. Each entry that leaves (the taken one, one pushed past
// the last slot) is first copied to <key>.json.replaced-<time>, which no start
// moves. Changes nothing but those files; false (logged) when a write failed,
// and the caller must then not replace the record.
bool KeepInStartHistory(const std::filesystem::path& dir, const std::string& currentText, int taken);
// Makes text the live record: the live one is kept in the history first
// (KeepInStartHistory), then text is stored under the record's key and the
// record is loaded again from the store the way a start loads it. False
// (logged) with the live record and the store unchanged when text is no
// record (ReadRecordText; every key unless it is taken from the history),
// the record has no file store, the history could not be written, or the
// store could not write the text (the history then already holds the live
// record, which loses nothing). Refreshes no screen: the caller does.
bool ReplaceLiveRecord(const std::string& text, int takenFromHistory);
// The data folder of the live record's file store; empty without one.
std::filesystem::path RecordFolder();
// Writes text to dir/exports/<key>-<yyyyMMdd-HHmmss>.txt ("-2", "-3"... when
// taken), mode 0600, in a folder only the user may enter. Returns the file's
// path, or an empty path (logged) when it could not be written.
std::filesystem::path WriteExport(const std::filesystem::path& dir, const std::string& text,
                                  const LocalDateTime& now);

class OptionPanel : public DialogParent {
public:
    static constexpr int kVolumeMax = 10;
    // Far above any real record (about 20 KB): a clipboard holding a whole
    // file of something else is refused before it is parsed.
    static constexpr std::size_t kImportMaxBytes = 1 << 20;

    Node* howToButton = nullptr;
    Node* creditPanel = nullptr;
    Node* praporiPanel = nullptr;  // the privacy policy
    Node* howToPanel = nullptr;
    Node* friendImageButtonText = nullptr;
    Node* bgmText = nullptr;
    Node* seText = nullptr;
    Node* creditText = nullptr;  // the credits' body, from the built "Text/credits"
    std::array<Node*, kStartHistoryLength> historyButtons{};
    std::array<Node*, kStartHistoryLength> historyTexts{};
    Node* messageText = nullptr;  // the last export or import result
    Node* confirmPanel = nullptr;
    Node* confirmText = nullptr;

    // The how-to button only in Japanese, the switch and volume texts from the
    // record, the history rows read again, the sub-panels and the message
    // hidden, any question dropped. Pops open.
    void Init() override;
    // One step within 0..10, to the mixer at once and saved; sound 0.
    void PressBGMPlus();
    void PressBGMMainasu();
    void PressSEPlus();
    void PressSEMainasu();
    // Toggles friendImageBoolInt (saved), names the next state on the button
    // and shows or hides the battle panel's friends' pictures.
    void ChangeFriendImage();
    // Toggle their panel: sound 1 when hiding, 0 when showing.
    void ChangeCreditPanel();
    void PressPurapori();
    // Opens the privacy policy's address in the system browser.
    void OpenPrivacyPolicy();
    void PressHowToButton();
    void CloseHowToPanel();

    // History row slot (1..3): asks whether to go back to that start's record.
    // A row without a readable record asks nothing.
    void PressHistory(int slot);
    // The live record's text to the clipboard and to a file in exports/.
    void PressExport();
    // Reads the clipboard; a whole record is shown and asked about, anything
    // else is refused with one line and changes nothing.
    void PressImport();
    // Yes: the record asked about becomes live (ReplaceLiveRecord), every
    // screen is set up again from it and its map opens. No: nothing changes.
    void PressConfirmYes();
    void PressConfirmNo();

private:
    void Step(int& volume, int by, Node* text);
    void Ask(const std::string& question, std::string text, int slot);
    void Message(const std::string& line);
    void RefreshHistory();
    // Everything the battle shows of the record, set up again after a switch.
    void SetUpFromRecord();

    std::array<std::optional<std::string>, kStartHistoryLength> history_;
    std::string pendingText_;  // the record asked about
    int pendingSlot_ = 0;      // its history entry, 0 for an import
};

// Binds the dialog to its built layout "Layout/UI/OptionPanel".
OptionPanel& BindOptionPanel(Node& n);

}  // namespace qv
