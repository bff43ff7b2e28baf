/*
 * Runs the option dialog: volumes, friend pictures, information panels, and the export, import and
 * restoring of the saved record. An import or a history entry goes through Ask, which checks the
 * text and holds it as pending until the player answers. Yes hands it to ReplaceLiveRecord, which
 * first pushes the current record into the start-up history, then writes the new text and makes
 * the game load it. SetUpFromRecord then brings the running battle into line with that record. The
 * history lives in numbered files beside the main save file, so replacing a record needs a
 * file-based store.
 */
#include "ui/OptionPanel.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "battle/Popups.h"
#include "battle/SkillMaster.h"
#include "model/GameClock.h"
#include "online/BackendMaster.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "services/SoundManager.h"
#include "ui/FooterPanel.h"
#include "ui/UiKit.h"

namespace qv {

using namespace ui;
namespace fs = std::filesystem;

namespace {

// SummaryLine fills these by position at run time, so each language must keep three placeholders
// in the order level, reincarnations, play time. A pattern asking for more arguments than are
// passed makes fmt throw when the line is shown.
const LocalizedText kSummary = {"Lv.{} 転生{}回 プレイ {}", "Lv.{}  Rebirths {}  Played {}", "Lv.{} 转生{}次 游戏 {}",
                                "Lv.{} 전생{}회 플레이 {}"};
const LocalizedText kNoHistory = {"{}: （記録なし）", "{}: (no record)", "{}: （无记录）", "{}: (기록 없음)"};
const LocalizedText kAskRestore = {"この起動時の記録に戻しますか？", "Go back to the record of this start?",
                                   "要恢复到这次启动时的存档吗？", "이 실행 시점의 기록으로 되돌릴까요?"};
const LocalizedText kAskImport = {"この記録を読み込みますか？", "Load this record?", "要读取这份存档吗？",
                                  "이 기록을 불러올까요?"};
const LocalizedText kKeptNote = {"今の記録は履歴に残ります。", "The current record is kept in the history.",
                                 "当前存档会保留在历史中。", "지금 기록은 이력에 남습니다."};
const LocalizedText kRefused = {"この文字列は記録として読めません。何も変わっていません。",
                                "This text is not a saved record. Nothing was changed.",
                                "该文本不是有效的存档，没有任何改变。",
                                "이 텍스트는 기록으로 읽을 수 없습니다. 아무것도 바뀌지 않았습니다."};
const LocalizedText kNotSwitched = {"記録を切り替えられませんでした。何も変わっていません。",
                                    "The record could not be switched. Nothing was changed.",
                                    "无法切换存档，没有任何改变。", "기록을 바꾸지 못했습니다. 아무것도 바뀌지 않았습니다."};
const LocalizedText kExported = {"記録をコピーし、exports フォルダにも保存しました。",
                                 "Record copied, and saved in the exports folder.",
                                 "存档已复制，并保存到 exports 文件夹。", "기록을 복사하고 exports 폴더에도 저장했습니다."};
const LocalizedText kCopiedOnly = {"記録をコピーしました（ファイルには保存できませんでした）。",
                                   "Record copied (it could not be saved as a file).",
                                   "存档已复制（无法保存为文件）。", "기록을 복사했습니다 (파일로는 저장하지 못했습니다)."};

// "H:MM:SS", hours unbounded.
std::string PlayTime(int seconds) {
    // A negative time counts as 0. 3661 seconds become 1:01:01.
    const int s = std::max(seconds, 0);
    return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

fs::path MainFile(const fs::path& dir) { return dir / (std::string(SaveData::kSaveKey) + ".json"); }
// Slots count from 1 and are appended after the extension, so slot 2 is the main file's name
// followed by ".2".
fs::path HistoryFile(const fs::path& dir, std::size_t slot) {
    fs::path p = MainFile(dir);
    p += "." + std::to_string(slot);
    return p;
}

int SetVolumeOf(int v) { return std::clamp(v, 0, OptionPanel::kVolumeMax); }

void ApplyVolumes(const SaveData& sd) {
    if (auto* s = SoundManager::Instance()) s->SetVolume(sd.bgmVolume, sd.seVolume);
}

constexpr NodeField<OptionPanel> kFields[] = {
    {"HowToButton", &OptionPanel::howToButton},
    {"CreditPanel", &OptionPanel::creditPanel},
    {"CreditPanel/Body", &OptionPanel::creditText},
    {"PraporiPanel", &OptionPanel::praporiPanel},
    {"HowToPanel", &OptionPanel::howToPanel},
    {"FriendImageButton/Text", &OptionPanel::friendImageButtonText},
    {"BgmRow/ValueText", &OptionPanel::bgmText},
    {"SeRow/ValueText", &OptionPanel::seText},
    {"Record/MessageText", &OptionPanel::messageText},
    {"ConfirmPanel", &OptionPanel::confirmPanel},
    {"ConfirmPanel/Text", &OptionPanel::confirmText},
};
constexpr ButtonField<OptionPanel> kButtons[] = {
    {"BgmRow/PlusButton", &OptionPanel::PressBGMPlus},
    {"BgmRow/MinusButton", &OptionPanel::PressBGMMainasu},
    {"SeRow/PlusButton", &OptionPanel::PressSEPlus},
    {"SeRow/MinusButton", &OptionPanel::PressSEMainasu},
    {"FriendImageButton", &OptionPanel::ChangeFriendImage},
    {"CreditButton", &OptionPanel::ChangeCreditPanel},
    {"CreditPanel/BackButton", &OptionPanel::ChangeCreditPanel},
    {"PrivacyButton", &OptionPanel::PressPurapori},
    {"PraporiPanel/BackButton", &OptionPanel::PressPurapori},
    {"PraporiPanel/OpenButton", &OptionPanel::OpenPrivacyPolicy},
    {"HowToButton", &OptionPanel::PressHowToButton},
    {"HowToPanel/BackButton", &OptionPanel::CloseHowToPanel},
    {"Record/ExportButton", &OptionPanel::PressExport},
    {"Record/ImportButton", &OptionPanel::PressImport},
    {"ConfirmPanel/YesButton", &OptionPanel::PressConfirmYes},
    {"ConfirmPanel/NoButton", &OptionPanel::PressConfirmNo},
};

}  // namespace

// Returns the record with BoundLoaded applied, or nullopt with the reason in why, which may be
// null. With everyKey the text must also name every field of the record, as an import must.
// History entries are read without it, so one that lacks a field can still be restored.
std::optional<SaveData> ReadRecordText(std::string_view text, std::string* why, bool everyKey) {
    auto fail = [why](std::string reason) -> std::optional<SaveData> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::optional<SaveData> sd = SaveData::FromStoredText(text, why);
    if (!sd) return std::nullopt;
    if (!everyKey) {
        sd->BoundLoaded();
        return sd;
    }
    const std::optional<Json> j = ParseJson(text, "record text");
    if (!j || !j->is_object()) return fail("not a JSON object");
    std::string missing;
    // Looks up each field of the record by name in the parsed text and remembers the first one
    // absent. Only that name goes into the reason.
    SaveData::VisitFields(*sd, [&](std::string_view name, const auto&) {
        if (missing.empty() && !j->contains(std::string(name))) missing = name;
    });
    if (!missing.empty()) return fail("no " + missing);
    sd->BoundLoaded();
    return sd;
}

RecordSummary SummaryOf(const SaveData& sd) { return {sd.heroLevel, sd.preStageCount, sd.totalPlayTime}; }

std::string SummaryLine(const RecordSummary& s) {
    return fmt::format(fmt::runtime(L(kSummary)), s.heroLevel, s.reincarnations, PlayTime(s.playSeconds));
}

// Element i belongs to slot i + 1. A slot that cannot be read as a record stays empty in its
// place, so the positions on screen still match the file numbers. An empty dir gives an empty
// history.
std::array<std::optional<std::string>, kStartHistoryLength> ReadStartHistory(const fs::path& dir) {
    std::array<std::optional<std::string>, kStartHistoryLength> out;
    if (dir.empty()) return out;
    for (std::size_t i = 0; i < kStartHistoryLength; ++i) {
        std::optional<std::string> t = ReadWholeFile(HistoryFile(dir, i + 1));
        if (t && ReadRecordText(*t, nullptr, false)) out[i] = std::move(t);
    }
    return out;
}

// Puts currentText in slot 1 and moves the older entries down; taken is the slot being restored,
// or 0 for an import. With A, B, C in slots 1 to 3 and taken 2, the result is current, A, C, and B
// is copied aside. False means the caller must not replace the live record.
bool KeepInStartHistory(const fs::path& dir, const std::string& currentText, int taken) {
    const std::string replaced = MainFile(dir).string() + ".replaced";
    // Every entry that leaves the history is copied for good first: the one
    // pushed past the end, and the one taken (it is not live until the store
    // has written it, and the slots are rewritten before that).
    auto keep = [&](std::size_t slot) {
        if (!FilePreferenceStore::KeepCopy(HistoryFile(dir, slot), replaced).empty()) return true;
        Log::Error("could not keep {} aside; the record was not replaced", HistoryFile(dir, slot).filename().string());
        return false;
    };
    std::vector<std::string> next{currentText};
    for (std::size_t i = 1; i <= kStartHistoryLength; ++i) {
        std::optional<std::string> t = ReadWholeFile(HistoryFile(dir, i));
        if (!t) continue;  // a gap closes
        // The current text already fills one place in next. In a full history with nothing taken,
        // the last entry therefore finds no room and leaves; when one is taken, its place makes
        // the room and no other entry is pushed out.
        if (static_cast<int>(i) == taken || next.size() == kStartHistoryLength) {
            // Every copy aside is made in this loop, before the first slot is rewritten, so a
            // failure here leaves the history files as they were.
            if (!keep(i)) return false;
            continue;
        }
        next.push_back(std::move(*t));
    }
    // Oldest first: until .1 is written, every text is still in its old slot,
    // a kept copy or the live record.
    for (std::size_t i = kStartHistoryLength; i-- > 0;) {
        const fs::path slot = HistoryFile(dir, i + 1);
        if (i < next.size()) {
            if (!FilePreferenceStore::WriteDurably(slot, next[i])) {
                Log::Error("could not write {}; the record was not replaced", slot.filename().string());
                return false;
            }
        } else {
            std::error_code ec;
            fs::remove(slot, ec);
        }
    }
    // Success also depends on the folder being synced, because the caller overwrites the live
    // record on the strength of it.
    return FilePreferenceStore::SyncFolder(dir);
}

// Gives an empty path when the store is not a file store, or when there is none. Callers take that
// as no history, no export file and no replacing of the record.
fs::path RecordFolder() {
    auto* files = dynamic_cast<FilePreferenceStore*>(SaveData::Slot().store);
    return files ? files->Dir() : fs::path();
}

// Swaps the live record for text; takenFromHistory is the slot it came from, or 0 for an import,
// which must contain every field. The order matters: check the text, keep the current record in
// the history, finish requested saves, write, then reload. References to the old record should not
// be used after a success.
bool ReplaceLiveRecord(const std::string& text, int takenFromHistory) {
    std::string why;
    if (!ReadRecordText(text, &why, takenFromHistory == 0)) {
        Log::Warn("the record was not replaced: the text is no record ({})", why);
        return false;
    }
    SavableSlot<SaveData>& slot = SaveData::Slot();
    const fs::path dir = RecordFolder();
    if (dir.empty()) {
        Log::Warn("the record was not replaced: it has no file store to keep the current one in");
        return false;
    }
    // Taken from the record in memory and not from the file, so changes not yet saved reach the
    // history too.
    const std::string current = SaveData::Instance().ToStoredText();
    if (!KeepInStartHistory(dir, current, takenFromHistory)) return false;
    IPreferenceStore* store = slot.store;
    const SaveTiming timing = slot.timing;
    // A save still asked for would otherwise land on top of the new text.
    SaveData::FlushRequested();
    store->SetString(std::string(SaveData::kSaveKey), text);
    // When the write fails, the old text goes back into the store, so that a later flush does not
    // bring in the text just reported as not loaded.
    if (!store->Flush()) {
        store->SetString(std::string(SaveData::kSaveKey), current);
        store->Flush();
        Log::Error("the record was not replaced: the store could not write it");
        return false;
    }
    // Forget the loaded record; the next use loads the new text as a start does.
    SaveData::Bind(store, timing);
    SaveData::Instance();
    Log::Info("the live record was replaced ({}); the previous one is entry 1 of the start-up history",
              takenFromHistory ? "start-up history entry " + std::to_string(takenFromHistory) : "import");
    return true;
}

// Returns the file written, or an empty path on failure. The name carries the time down to the
// second, and a further export within the same second gets "-2", then "-3" and so on.
fs::path WriteExport(const fs::path& dir, const std::string& text, const LocalDateTime& now) {
    const fs::path folder = dir / "exports";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Log::Warn("could not make {}: {}", folder.string(), ec.message());
        return {};
    }
    // The text is the player's account: only its owner may list the folder.
    ::chmod(folder.c_str(), 0700);
    const std::string base = fmt::format("{}-{:04}{:02}{:02}-{:02}{:02}{:02}", SaveData::kSaveKey, now.year, now.month,
                                         now.day, now.hour, now.minute, now.second);
    for (int n = 1; n < 1000; ++n) {
        const fs::path file = folder / (base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".txt");
        // Only a name already in use moves on to the next number. A failed write ends the search
        // at once, since another name would not help.
        if (fs::exists(file, ec)) continue;
        if (FilePreferenceStore::WriteDurably(file, text)) return file;
        Log::Warn("could not write the export {}", file.string());
        return {};
    }
    Log::Warn("too many exports named {} in {}", base, folder.string());
    return {};
}

// Sets every control from the record and closes all sub-panels. Dropping the pending text matters
// as well: a question left open when the dialog was last closed must not be answerable now.
void OptionPanel::Init() {
    Show(howToButton, Localize::LOCALIZE_NUMBER == kJapanese);
    SaveData& sd = Record();
    // The button names what a tap will do, not the present state: "OFF" while the pictures are
    // shown. ChangeFriendImage keeps to the same rule.
    SetText(friendImageButtonText, sd.friendImageBoolInt == 1 ? "OFF" : "ON");
    SetText(bgmText, std::to_string(sd.bgmVolume));
    SetText(seText, std::to_string(sd.seVolume));
    Show(praporiPanel, false);
    Show(creditPanel, false);
    Show(howToPanel, false);
    Show(confirmPanel, false);
    SetText(messageText, "");
    pendingText_.clear();
    pendingSlot_ = 0;
    // The credits are fetched only while the node's text is still empty, so text already in place
    // is kept.
    if (creditText && creditText->text && creditText->text->content.empty())
        if (auto t = engine().resources().Text("Text/credits")) SetText(creditText, *t);
    RefreshHistory();
    DialogParent::Init();
}

// Keeps the full texts in history_, so that PressHistory offers the very text whose summary is on
// the row, even if the file changes in the meantime. A row without a readable record shows the
// no-record line and its button is disabled.
void OptionPanel::RefreshHistory() {
    history_ = ReadStartHistory(RecordFolder());
    for (std::size_t i = 0; i < kStartHistoryLength; ++i) {
        const std::optional<SaveData> sd = history_[i] ? ReadRecordText(*history_[i], nullptr, false) : std::nullopt;
        const std::string line = sd ? fmt::format("{}: {}", i + 1, SummaryLine(SummaryOf(*sd)))
                                    : fmt::format(fmt::runtime(L(kNoHistory)), i + 1);
        SetText(historyTexts[i], line);
        SetButtonEnabled(historyButtons[i], sd.has_value());
    }
}

// volume refers to the field inside the live record, so assigning it is what changes the setting;
// Save then stores it. The value is clamped, so minus at 0 leaves it at 0.
void OptionPanel::Step(int& volume, int by, Node* text) {
    PlaySE(0);
    volume = SetVolumeOf(volume + by);
    SetText(text, std::to_string(volume));
    SaveData& sd = Record();
    ApplyVolumes(sd);
    sd.Save();
}

void OptionPanel::PressBGMPlus() { Step(Record().bgmVolume, 1, bgmText); }
void OptionPanel::PressBGMMainasu() { Step(Record().bgmVolume, -1, bgmText); }
void OptionPanel::PressSEPlus() { Step(Record().seVolume, 1, seText); }
void OptionPanel::PressSEMainasu() { Step(Record().seVolume, -1, seText); }

void OptionPanel::ChangeFriendImage() {
    PlaySE(0);
    SaveData& sd = Record();
    const bool shown = sd.friendImageBoolInt == 1;
    sd.friendImageBoolInt = shown ? 0 : 1;
    SetText(friendImageButtonText, shown ? "ON" : "OFF");
    sd.Save();
    if (CommonCanvas* cc = Canvas(); cc && cc->mainPanel) cc->mainPanel->SetFriendImageParent();
}

namespace {
// Reads the panel's present state, which lets the opening button and the panel's own back button
// share one handler.
void TogglePanel(Node* panel) {
    if (Shown(panel)) {
        PlaySE(1);
        Show(panel, false);
    } else {
        PlaySE(0);
        Show(panel, true);
    }
}
}  // namespace

void OptionPanel::ChangeCreditPanel() { TogglePanel(creditPanel); }
void OptionPanel::PressPurapori() { TogglePanel(praporiPanel); }

void OptionPanel::OpenPrivacyPolicy() {
    PlaySE(0);
    engine().device().OpenUrl(BackendMaster::settings->privacyPolicyUrl);
}

void OptionPanel::PressHowToButton() {
    PlaySE(0);
    Show(howToPanel, true);
}

void OptionPanel::CloseHowToPanel() {
    PlaySE(1);
    Show(howToPanel, false);
}

void OptionPanel::Message(const std::string& line) { SetText(messageText, line); }

// Checks the text as strictly as ReplaceLiveRecord will: slot 0 means an import and needs every
// field. A refused text therefore gets a message and never reaches the question. On success the
// text and slot wait in pendingText_ and pendingSlot_ for the answer.
void OptionPanel::Ask(const std::string& question, std::string text, int slot) {
    const std::optional<SaveData> sd = ReadRecordText(text, nullptr, slot == 0);
    if (!sd) {
        Message(L(kRefused));
        return;
    }
    PlaySE(0);
    pendingText_ = std::move(text);
    pendingSlot_ = slot;
    SetText(confirmText, question + "\n\n" + SummaryLine(SummaryOf(*sd)) + "\n\n" + L(kKeptNote));
    Show(confirmPanel, true);
}

// Slots count from 1 and history_ from 0, so slot 1 is history_[0]. The range test comes first, as
// it guards the index in the last condition.
void OptionPanel::PressHistory(int slot) {
    if (slot < 1 || slot > static_cast<int>(kStartHistoryLength) || !history_[static_cast<std::size_t>(slot - 1)]) {
        Log::Warn("start-up history entry {} has no record; nothing asked", slot);
        return;
    }
    Ask(L(kAskRestore), *history_[static_cast<std::size_t>(slot - 1)], slot);
}

// The clipboard copy is made first and does not depend on the file. Without a file store, or when
// writing fails, only the message differs.
void OptionPanel::PressExport() {
    PlaySE(0);
    const std::string text = Record().ToStoredText();
    engine().device().SetClipboardText(text);
    const fs::path dir = RecordFolder();
    const fs::path file = dir.empty() ? fs::path() : WriteExport(dir, text, GameClock::LocalNow());
    if (!file.empty()) Log::Info("record exported to {}", file.string());
    Message(L(file.empty() ? kCopiedOnly : kExported));
}

void OptionPanel::PressImport() {
    std::string text = engine().device().GetClipboardText();
    // The limit applies to the clipboard text before trimming, so surrounding blanks count towards
    // it.
    if (text.size() > kImportMaxBytes) {
        Log::Warn("import refused: the clipboard holds {} bytes", text.size());
        Message(L(kRefused));
        return;
    }
    // A copy through a chat or a note often gains a line break at either end.
    const auto first = text.find_first_not_of(" \t\r\n");
    // The length runs from the first to the last character that is not blank: for a line break,
    // two characters and a line break, first is 1, last is 2, and the length is 2 + 1 - 1 = 2.
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
    Ask(L(kAskImport), std::move(text), 0);
}

void OptionPanel::PressConfirmNo() {
    PlaySE(1);
    pendingText_.clear();
    pendingSlot_ = 0;
    Show(confirmPanel, false);
}

void OptionPanel::PressConfirmYes() {
    Show(confirmPanel, false);
    if (pendingText_.empty()) return;
    // Both pending values are taken out before the work starts, so a second tap on yes finds an
    // empty text and returns.
    const std::string text = std::exchange(pendingText_, std::string());
    const int slot = std::exchange(pendingSlot_, 0);
    if (!ReplaceLiveRecord(text, slot)) {
        Message(L(kNotSwitched));
        // The history may already have been shifted when the store's write failed, so the rows are
        // read again.
        RefreshHistory();
        return;
    }
    PlaySE(0);
    SetUpFromRecord();
}

// Called after the record has been swapped, to replace what the battle still holds from the old
// one. Skills and characters come before the footer because menus read from them, as menu 5 does
// with the hero's gold price.
void OptionPanel::SetUpFromRecord() {
    SaveData& sd = Record();
    ApplyVolumes(sd);
    CommonCanvas* cc = Canvas();
    if (cc && cc->skillMaster) cc->skillMaster->Init();
    if (cc && cc->characters) cc->characters->Init();
    FooterPanel* footer = FooterPanel::s_footerPanel;
    if (footer) footer->Init();
    if (Header* h = Header::s_header) {
        h->SetGold();
        // PvP as this record has it; the idle gold of the start is not paid again.
        const bool taisen = sd.isTaisenEnableBoolInt != 0;
        Show(h->rankingButton, taisen);
        if (taisen) h->SetNormalScene();
        else h->SetTaisenScene();
    }
    if (footer) {
        footer->Koushin();
        footer->PressParentCloseButton();
    }
    if (cc && cc->mainPanel) cc->mainPanel->SetFriendImageParent();
    if (DialogPanel* d = DialogPanel::s_dialogPanel) d->CloseDialogPanel();
    // The record's own map, entered the way a reincarnation enters one.
    std::string name = "Map" + std::to_string(sd.nowMapNumber);
    if (!engine().scenes().Has(name)) {
        Log::Warn("the restored record's map {} has no scene; opening Map0", sd.nowMapNumber);
        // The record's map number is changed along with the scene name, so that the two agree once
        // Map0 is loaded.
        sd.nowMapNumber = 0;
        name = "Map0";
    }
    if (cc && cc->tranditionPanel) cc->tranditionPanel->ChangeScene(name);
    engine().scenes().LoadScene(name);
}

OptionPanel& BindOptionPanel(Node& n) {
    auto& p = n.AddComponent<OptionPanel>();
    LayoutBinding b(n, "OptionPanel");
    b.Fields(p, kFields);
    b.Buttons(p, kButtons);
    for (std::size_t i = 0; i < kStartHistoryLength; ++i) {
        const std::string row = "Record/History" + std::to_string(i + 1);
        p.historyButtons[i] = b.Need(row);
        p.historyTexts[i] = b.Need(row + "/Text");
        // The lambda holds p by reference, so the panel component must live as long as the row's
        // button; both belong to node n. i is copied because the loop goes on changing it, and the
        // handler expects slots from 1.
        b.Button(row, [&p, i] { p.PressHistory(static_cast<int>(i) + 1); });
    }
    return p;
}

}  // namespace qv
