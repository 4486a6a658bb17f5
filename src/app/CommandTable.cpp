/*
 * Holds the program's fixed command and menu data as static tables of UTF-8 literals. Every text
 * is marked with QT_TRANSLATE_NOOP under the "Command" context, so it is found for translation but
 * stored untranslated. CommandText translates it when it is shown. GetCommandTable lists each
 * command's id, name, prompt, tooltip and accelerators, and FindCommandInfo looks entries up by
 * id. GetMenuTable returns one of two popup lists, built once: a short one for the main frame
 * alone and a full one for use while a document window is open.
 */
#include "app/CommandTable.h"

#include "shell/CommandIds.h"

#include <QCoreApplication>

#include <algorithm>

namespace pakrun {

// The table is a function-local static, built on the first call and kept for the life of the
// program, so returned references and pointers into it never dangle.
const std::vector<SCommandInfo>& GetCommandTable()
{
    // The second and third recent-file entries take their ids as offsets from the first one. A
    // null prompt or tooltip means the command has none. Only the first accelerator of each list
    // is the one shown in menus; the others are extra keys for the same command.
    static const std::vector<SCommandInfo> s_commands = {
        {ID_FILE_NEW, "ID_FILE_NEW", QT_TRANSLATE_NOOP("Command", "新規にﾌｧｲﾙを作成"), QT_TRANSLATE_NOOP("Command", "新規ﾌｧｲﾙ"), {"Ctrl+N"}},
        {ID_FILE_OPEN, "ID_FILE_OPEN", QT_TRANSLATE_NOOP("Command", "既存のﾌｧｲﾙを開く"), QT_TRANSLATE_NOOP("Command", "開く"), {"Ctrl+O"}},
        {ID_FILE_CLOSE, "ID_FILE_CLOSE", QT_TRANSLATE_NOOP("Command", "作業中のﾌｧｲﾙを閉じる"), QT_TRANSLATE_NOOP("Command", "閉じる"), {"Ctrl+F4"}},
        {ID_FILE_SAVE, "ID_FILE_SAVE", QT_TRANSLATE_NOOP("Command", "作業中のﾌｧｲﾙを保存"), QT_TRANSLATE_NOOP("Command", "保存"), {"Ctrl+S"}},
        {ID_FILE_SAVE_AS, "ID_FILE_SAVE_AS", QT_TRANSLATE_NOOP("Command", "作業中のﾌｧｲﾙに名前を付けて保存"), QT_TRANSLATE_NOOP("Command", "名前をつけて保存"), {}},
        {ID_FILE_MRU_FILE1, "ID_FILE_MRU_FILE1", QT_TRANSLATE_NOOP("Command", "指定のﾌｧｲﾙを開く"), nullptr, {}},
        {ID_FILE_MRU_FILE1 + 1, "ID_FILE_MRU_FILE2", QT_TRANSLATE_NOOP("Command", "指定のﾌｧｲﾙを開く"), nullptr, {}},
        {ID_FILE_MRU_FILE1 + 2, "ID_FILE_MRU_FILE3", QT_TRANSLATE_NOOP("Command", "指定のﾌｧｲﾙを開く"), nullptr, {}},
        {ID_FILE_MRU_FILE4, "ID_FILE_MRU_FILE4", QT_TRANSLATE_NOOP("Command", "指定のﾌｧｲﾙを開く"), nullptr, {}},
        {ID_APP_EXIT, "ID_APP_EXIT", QT_TRANSLATE_NOOP("Command", "Pakrunを終了します。"), QT_TRANSLATE_NOOP("Command", "終了"), {}},
        {ID_EDIT_UNDO, "ID_EDIT_UNDO", QT_TRANSLATE_NOOP("Command", "直前に行った動作を元に戻す"), QT_TRANSLATE_NOOP("Command", "元に戻す"), {"Ctrl+Z", "Alt+Backspace"}},
        {ID_EDIT_REDO, "ID_EDIT_REDO", QT_TRANSLATE_NOOP("Command", "元に戻した動作をやり直す"), QT_TRANSLATE_NOOP("Command", "やり直し"), {"Ctrl+Y", "Ctrl+Shift+Z"}},
        {ID_EDIT_CUT, "ID_EDIT_CUT", QT_TRANSLATE_NOOP("Command", "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存"), QT_TRANSLATE_NOOP("Command", "切り取り"), {"Ctrl+X", "Shift+Del"}},
        {ID_EDIT_COPY, "ID_EDIT_COPY", QT_TRANSLATE_NOOP("Command", "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存"), QT_TRANSLATE_NOOP("Command", "ｺﾋﾟ-"), {"Ctrl+C", "Ctrl+Ins"}},
        {ID_EDIT_PASTE, "ID_EDIT_PASTE", QT_TRANSLATE_NOOP("Command", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け"), QT_TRANSLATE_NOOP("Command", "貼り付け"), {"Ctrl+V", "Shift+Ins"}},
        {ID_EDIT_SELECT_ALL, "ID_EDIT_SELECT_ALL", QT_TRANSLATE_NOOP("Command", "ﾌｧｲﾙ全体を選択"), QT_TRANSLATE_NOOP("Command", "すべて選択"), {"Ctrl+A"}},
        {ID_EDIT_FIND, "ID_EDIT_FIND", QT_TRANSLATE_NOOP("Command", "指定した文字列の検索"), QT_TRANSLATE_NOOP("Command", "検索"), {"Ctrl+F"}},
        {ID_EDIT_REPEAT, "ID_EDIT_REPEAT", QT_TRANSLATE_NOOP("Command", "直前に行った動作を繰り返す"), QT_TRANSLATE_NOOP("Command", "ﾘﾋﾟｰﾄ"), {"F3"}},
        {ID_EDIT_REPLACE, "ID_EDIT_REPLACE", QT_TRANSLATE_NOOP("Command", "指定した文字列を他の文字列で置換"), QT_TRANSLATE_NOOP("Command", "置換"), {"Ctrl+H"}},
        {ID_COMM_START, "ID_COMM_START", QT_TRANSLATE_NOOP("Command", "ﾌｧｲﾙで指定された通信ﾒﾆｭｰを実行します。"), QT_TRANSLATE_NOOP("Command", "通信スタート"), {"F5"}},
        {ID_CHECK_SCRIPT, "ID_CHECK_SCRIPT", QT_TRANSLATE_NOOP("Command", "ｽｸﾘﾌﾟﾄを実行せずに検査します。"), QT_TRANSLATE_NOOP("Command", "ｽｸﾘﾌﾟﾄの検査"), {"Ctrl+F7"}},
        // The prompt holds a backslash and a full-width QT_TRANSLATE_NOOP("Command", "ｎ"), not a line break: shown whole.
        {ID_PORT_SETTING, "ID_PORT_SETTING", QT_TRANSLATE_NOOP("Command", "通信ポートを選択します。\\ｎ通信ポートの選択"), nullptr, {}},
        {ID_CLOSE_NOSAVE, "ID_CLOSE_NOSAVE", QT_TRANSLATE_NOOP("Command", "ﾌｧｲﾙを保存せずに閉じます。"), QT_TRANSLATE_NOOP("Command", "ﾌｧｲﾙを保存せず閉じる"), {}},
        {ID_WINDOW_CASCADE, "ID_WINDOW_CASCADE", QT_TRANSLATE_NOOP("Command", "ｳｨﾝﾄﾞｳを重ねて表示"), QT_TRANSLATE_NOOP("Command", "重ねて表示"), {}},
        {ID_WINDOW_TILE_HORZ, "ID_WINDOW_TILE_HORZ", QT_TRANSLATE_NOOP("Command", "ｳｨﾝﾄﾞｳを上下に並べて表示"), QT_TRANSLATE_NOOP("Command", "上下に並べて表示"), {}},
        {ID_WINDOW_NEXT, "ID_WINDOW_NEXT", QT_TRANSLATE_NOOP("Command", "次のｳｨﾝﾄﾞｳに切り替える"), QT_TRANSLATE_NOOP("Command", "次のｳｨﾝﾄﾞｳ"), {"Ctrl+F6"}},
        {ID_WINDOW_PREV, "ID_WINDOW_PREV", QT_TRANSLATE_NOOP("Command", "前のｳｨﾝﾄﾞｳに切り替える"), QT_TRANSLATE_NOOP("Command", "前のｳｨﾝﾄﾞｳ"), {"Ctrl+Shift+F6"}},
        {ID_VIEW_TRAFFIC, "ID_VIEW_TRAFFIC", QT_TRANSLATE_NOOP("Command", "送受信するバイトを実行中に表示します。"), QT_TRANSLATE_NOOP("Command", "通信モニター"), {}},
        {ID_LOG_KEEP, "ID_LOG_KEEP", QT_TRANSLATE_NOOP("Command", "実行のたびに、実行ログをログフォルダーにも残します。"), QT_TRANSLATE_NOOP("Command", "ログを残す"), {}},
        {ID_LOG_FOLDER, "ID_LOG_FOLDER", QT_TRANSLATE_NOOP("Command", "実行ログを残すフォルダーを開きます。"), QT_TRANSLATE_NOOP("Command", "ログフォルダー"), {}},
        {ID_RECENT_RUNS, "ID_RECENT_RUNS", QT_TRANSLATE_NOOP("Command", "最近の実行を一覧し、そのログを開きます。"), QT_TRANSLATE_NOOP("Command", "最近の実行"), {}},
        {ID_APP_LANGUAGE, "ID_APP_LANGUAGE", QT_TRANSLATE_NOOP("Command", "表示に使う言語を選びます。"), nullptr, {}},
        {ID_APP_ABOUT, "ID_APP_ABOUT", QT_TRANSLATE_NOOP("Command", "Pakrun.exeのバージョン情報"), QT_TRANSLATE_NOOP("Command", "ﾊﾞｰｼﾞｮﾝ情報"), {}},
        // Accelerators without a handler anywhere: their keys do nothing.
        {ID_NEXT_PANE, "ID_NEXT_PANE", QT_TRANSLATE_NOOP("Command", "次のｳｨﾝﾄﾞｳに切り替える"), QT_TRANSLATE_NOOP("Command", "次ﾍﾟｰｼﾞ"), {"F6"}},
        {ID_PREV_PANE, "ID_PREV_PANE", QT_TRANSLATE_NOOP("Command", "前のｳｨﾝﾄﾞｳに切り替える"), QT_TRANSLATE_NOOP("Command", "前ﾍﾟｰｼﾞ"), {"Shift+F6"}},
        {ID_OLE_EDIT_PROPERTIES, "ID_OLE_EDIT_PROPERTIES", nullptr, nullptr, {"Alt+Return"}},
        {ID_CANCEL_EDIT_CNTR, "ID_CANCEL_EDIT_CNTR", nullptr, nullptr, {"Esc"}},
    };
    return s_commands;
}

// Looks the text up under the same "Command" context the tables are marked with. With no
// translation loaded, Qt returns the source text, so the tables' own texts are shown.
QString CommandText(const char* pszText)
{
    return QCoreApplication::translate("Command", pszText);
}

// Linear search in table order. If an id appeared twice, the first entry would win. An id that is
// not in the table gives nullptr, which callers must check.
const SCommandInfo* FindCommandInfo(int nID)
{
    const auto& table = GetCommandTable();
    auto it = std::find_if(table.begin(), table.end(), [nID](const SCommandInfo& c) { return c.nID == nID; });
    // The pointer refers into the static table, so it stays valid after the call.
    return it == table.end() ? nullptr : &*it;
}

/// The log folder's items, at the end of the run menu of both menus.
static const SMenuItem kLogItems[] = {
    {0, nullptr},
    {ID_LOG_KEEP, QT_TRANSLATE_NOOP("Command", "実行ログをログフォルダーに残す(&K)")},
    {ID_LOG_FOLDER, QT_TRANSLATE_NOOP("Command", "ログフォルダーを開く(&L)")},
    {ID_RECENT_RUNS, QT_TRANSLATE_NOOP("Command", "最近の実行(&U)...")},
};

/// The view menu of both menus.
static const SMenuPopup kViewMenu = {QT_TRANSLATE_NOOP("Command", "表示(&V)"),
                                     {{ID_VIEW_TRAFFIC, QT_TRANSLATE_NOOP("Command", "通信モニター(&T)")}}};

// Used while no document window is open. Its File menu has no Close or Save items, and there is no
// Edit or Window menu.
static const std::vector<SMenuPopup>& MainFrameMenu()
{
    // In item texts, the part after a tab is the accelerator text shown beside the item. The
    // recent-file item with kRecentPlaceholder stands for the recent-file list. The log items are
    // copied in one by one from kLogItems, starting with its separator. kViewMenu is copied by
    // value into both menus.
    static const std::vector<SMenuPopup> s_menu = {
        {QT_TRANSLATE_NOOP("Command", "ﾌｧｲﾙ(&F)"),
         {{ID_FILE_NEW, QT_TRANSLATE_NOOP("Command", "新規作成(&N)\tCtrl+N")},
          {ID_FILE_OPEN, QT_TRANSLATE_NOOP("Command", "開く(&O)...\tCtrl+O")},
          {0, nullptr},
          {ID_FILE_MRU_FILE1, kRecentPlaceholder},
          {0, nullptr},
          {ID_APP_EXIT, QT_TRANSLATE_NOOP("Command", "終了(&X)")}}},
        kViewMenu,
        {QT_TRANSLATE_NOOP("Command", "実行(&R)"), {{0, nullptr}, {ID_PORT_SETTING, QT_TRANSLATE_NOOP("Command", "ﾎﾟｰﾄ番号の設定 (&P)...")}, kLogItems[0], kLogItems[1], kLogItems[2], kLogItems[3]}},
        {QT_TRANSLATE_NOOP("Command", "ﾍﾙﾌﾟ(&H)"), {{ID_APP_ABOUT, QT_TRANSLATE_NOOP("Command", "ﾊﾞｰｼﾞｮﾝ情報(&A)...")}, {0, nullptr}, {ID_APP_LANGUAGE, kLanguageItem}}},
    };
    return s_menu;
}

// Used while a document window is open. It adds Close, Save and Save As to File, an Edit menu, the
// run and script-check commands at the top of Run, and a Window menu.
static const std::vector<SMenuPopup>& DocumentMenu()
{
    static const std::vector<SMenuPopup> s_menu = {
        {QT_TRANSLATE_NOOP("Command", "ﾌｧｲﾙ(&F)"),
         {{ID_FILE_NEW, QT_TRANSLATE_NOOP("Command", "新規作成(&N)\tCtrl+N")},
          {ID_FILE_OPEN, QT_TRANSLATE_NOOP("Command", "開く(&O)...\tCtrl+O")},
          {ID_FILE_CLOSE, QT_TRANSLATE_NOOP("Command", "閉じる(&C)")},
          {ID_FILE_SAVE, QT_TRANSLATE_NOOP("Command", "上書き保存(&S)\tCtrl+S")},
          {ID_FILE_SAVE_AS, QT_TRANSLATE_NOOP("Command", "名前を付けて保存(&A)...")},
          {0, nullptr},
          {ID_FILE_MRU_FILE1, kRecentPlaceholder},
          {0, nullptr},
          {ID_APP_EXIT, QT_TRANSLATE_NOOP("Command", "終了(&X)")}}},
        {QT_TRANSLATE_NOOP("Command", "編集(&E)"),
         {{ID_EDIT_UNDO, QT_TRANSLATE_NOOP("Command", "元に戻す(&U)\tCtrl+Z")},
          {ID_EDIT_REDO, QT_TRANSLATE_NOOP("Command", "やり直し(&R)\tCtrl+Y")},
          {0, nullptr},
          {ID_EDIT_CUT, QT_TRANSLATE_NOOP("Command", "切り取り(&T)\tCtrl+X")},
          {ID_EDIT_COPY, QT_TRANSLATE_NOOP("Command", "ｺﾋﾟｰ(&C)\tCtrl+C")},
          {ID_EDIT_PASTE, QT_TRANSLATE_NOOP("Command", "貼り付け(&P)\tCtrl+V")},
          {ID_EDIT_SELECT_ALL, QT_TRANSLATE_NOOP("Command", "すべて選択(&L)\tCtrl+A")},
          {0, nullptr},
          {ID_EDIT_FIND, QT_TRANSLATE_NOOP("Command", "検索(&F)...\tCtrl+F")},
          {ID_EDIT_REPEAT, QT_TRANSLATE_NOOP("Command", "次を検索(&I)\tF3")},
          {ID_EDIT_REPLACE, QT_TRANSLATE_NOOP("Command", "置換(&E)\tCtrl+H")}}},
        kViewMenu,
        {QT_TRANSLATE_NOOP("Command", "実行(&R)"),
         {{ID_COMM_START, QT_TRANSLATE_NOOP("Command", "通信ｽﾀｰﾄ (&S)")},
          {ID_CHECK_SCRIPT, QT_TRANSLATE_NOOP("Command", "ｽｸﾘﾌﾟﾄの検査 (&C)\tCtrl+F7")},
          {0, nullptr}, {ID_PORT_SETTING, QT_TRANSLATE_NOOP("Command", "ﾎﾟｰﾄ番号の設定 (&P)...")},
          kLogItems[0], kLogItems[1], kLogItems[2], kLogItems[3]}},
        {QT_TRANSLATE_NOOP("Command", "ｳｨﾝﾄﾞｳ(&W)"), {{ID_WINDOW_CASCADE, QT_TRANSLATE_NOOP("Command", "重ねて表示(&C)")}, {ID_WINDOW_TILE_HORZ, QT_TRANSLATE_NOOP("Command", "並べて表示(&T)")},
          {0, nullptr},
          {ID_WINDOW_NEXT, QT_TRANSLATE_NOOP("Command", "次のｳｨﾝﾄﾞｳ(&N)\tCtrl+F6")},
          {ID_WINDOW_PREV, QT_TRANSLATE_NOOP("Command", "前のｳｨﾝﾄﾞｳ(&P)\tCtrl+Shift+F6")}}},
        {QT_TRANSLATE_NOOP("Command", "ﾍﾙﾌﾟ(&H)"), {{ID_APP_ABOUT, QT_TRANSLATE_NOOP("Command", "ﾊﾞｰｼﾞｮﾝ情報 (&A)...")}, {0, nullptr}, {ID_APP_LANGUAGE, kLanguageItem}}},
    };
    return s_menu;
}

// Any id other than IDR_PAKRUNTYPE, including an unknown one, gets the main-frame menu. For
// example, 129 gives DocumentMenu(), while 128 or 0 gives MainFrameMenu().
const std::vector<SMenuPopup>& GetMenuTable(int nMenuID)
{
    return nMenuID == IDR_PAKRUNTYPE ? DocumentMenu() : MainFrameMenu();
}

} // namespace pakrun
