#pragma once
// The program's command texts: status-bar prompts, tooltips and accelerators of every command,
// and the items of the two main menus (128 without a child window, 129 with one).

#include <QString>

#include <vector>

namespace pakrun {

/// One command as the user meets it. Texts are UTF-8; null where the command has none.
struct SCommandInfo {
    int nID;
    const char* pszName;      ///< the id's name, used as the action's object name
    const char* pszPrompt;    ///< status-bar prompt
    const char* pszToolTip;   ///< tooltip
    std::vector<const char*> shortcuts;  ///< accelerators, the first one shown in menus
};

/// One item of a popup menu; nID 0 is a separator.
struct SMenuItem {
    int nID;
    const char* pszText;
};

struct SMenuPopup {
    const char* pszTitle;
    std::vector<SMenuItem> items;
};

/// Every command that has an action of its own, in a fixed order.
const std::vector<SCommandInfo>& GetCommandTable();
/// The entry of nID, or nullptr.
const SCommandInfo* FindCommandInfo(int nID);
/// The popups of menu IDR_MAINFRAME (128) or IDR_PAKRUNTYPE (129).
const std::vector<SMenuPopup>& GetMenuTable(int nMenuID);

/// A text of the tables above in the program's language.
QString CommandText(const char* pszText);

/// Texts of the frame's panes and of the recent-file placeholder.
inline constexpr const char* kReadyText = QT_TRANSLATE_NOOP("Command", "ﾚﾃﾞｨ");
/// The language item names itself in both languages, so that every reader finds it; it is
/// not translated.
inline constexpr const char* kLanguageItem = "言語 / Language (&L)...";
inline constexpr const char* kRecentPlaceholder = QT_TRANSLATE_NOOP("Command", "最新のﾌｧｲﾙ");

} // namespace pakrun
