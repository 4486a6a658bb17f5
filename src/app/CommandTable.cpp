#include "app/CommandTable.h"

#include "shell/CommandIds.h"

#include <algorithm>

namespace pakrun {

const std::vector<SCommandInfo>& GetCommandTable()
{
    static const std::vector<SCommandInfo> s_commands = {
        {ID_FILE_NEW, "ID_FILE_NEW", "新規にﾌｧｲﾙを作成", "新規ﾌｧｲﾙ", {"Ctrl+N"}},
        {ID_FILE_OPEN, "ID_FILE_OPEN", "既存のﾌｧｲﾙを開く", "開く", {"Ctrl+O"}},
        {ID_FILE_CLOSE, "ID_FILE_CLOSE", "作業中のﾌｧｲﾙを閉じる", "閉じる", {}},
        {ID_FILE_SAVE, "ID_FILE_SAVE", "作業中のﾌｧｲﾙを保存", "保存", {"Ctrl+S"}},
        {ID_FILE_SAVE_AS, "ID_FILE_SAVE_AS", "作業中のﾌｧｲﾙに名前を付けて保存", "名前をつけて保存", {}},
        {ID_FILE_MRU_FILE1, "ID_FILE_MRU_FILE1", "指定のﾌｧｲﾙを開く", nullptr, {}},
        {ID_FILE_MRU_FILE1 + 1, "ID_FILE_MRU_FILE2", "指定のﾌｧｲﾙを開く", nullptr, {}},
        {ID_FILE_MRU_FILE1 + 2, "ID_FILE_MRU_FILE3", "指定のﾌｧｲﾙを開く", nullptr, {}},
        {ID_FILE_MRU_FILE4, "ID_FILE_MRU_FILE4", "指定のﾌｧｲﾙを開く", nullptr, {}},
        {ID_APP_EXIT, "ID_APP_EXIT", "Pakrunを終了します。", "終了", {}},
        {ID_EDIT_UNDO, "ID_EDIT_UNDO", "直前に行った動作を元に戻す", "元に戻す", {"Ctrl+Z", "Alt+Backspace"}},
        {ID_EDIT_CUT, "ID_EDIT_CUT", "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存", "切り取り", {"Ctrl+X", "Shift+Del"}},
        {ID_EDIT_COPY, "ID_EDIT_COPY", "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存", "ｺﾋﾟ-", {"Ctrl+C", "Ctrl+Ins"}},
        {ID_EDIT_PASTE, "ID_EDIT_PASTE", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け", "貼り付け", {"Ctrl+V", "Shift+Ins"}},
        {ID_EDIT_SELECT_ALL, "ID_EDIT_SELECT_ALL", "ﾌｧｲﾙ全体を選択", "すべて選択", {"Ctrl+A"}},
        {ID_EDIT_FIND, "ID_EDIT_FIND", "指定した文字列の検索", "検索", {"Ctrl+F"}},
        {ID_EDIT_REPEAT, "ID_EDIT_REPEAT", "直前に行った動作を繰り返す", "ﾘﾋﾟｰﾄ", {"F3"}},
        {ID_EDIT_REPLACE, "ID_EDIT_REPLACE", "指定した文字列を他の文字列で置換", "置換", {"Ctrl+H"}},
        {ID_COMM_START, "ID_COMM_START", "ﾌｧｲﾙで指定された通信ﾒﾆｭｰを実行します。", "通信スタート", {}},
        // The prompt holds a backslash and a full-width "ｎ", not a line break: shown whole.
        {ID_PORT_SETTING, "ID_PORT_SETTING", "通信ポートを選択します。\\ｎ通信ポートの選択", nullptr, {}},
        {ID_CLOSE_NOSAVE, "ID_CLOSE_NOSAVE", "ﾌｧｲﾙを保存せずに閉じます。", "ﾌｧｲﾙを保存せず閉じる", {}},
        {ID_WINDOW_CASCADE, "ID_WINDOW_CASCADE", "ｳｨﾝﾄﾞｳを重ねて表示", "重ねて表示", {}},
        {ID_WINDOW_TILE_HORZ, "ID_WINDOW_TILE_HORZ", "ｳｨﾝﾄﾞｳを上下に並べて表示", "上下に並べて表示", {}},
        {ID_APP_ABOUT, "ID_APP_ABOUT", "Pakrun.exeのバージョン情報", "ﾊﾞｰｼﾞｮﾝ情報", {}},
        // Accelerators without a handler anywhere: their keys do nothing.
        {ID_NEXT_PANE, "ID_NEXT_PANE", "次のｳｨﾝﾄﾞｳに切り替える", "次ﾍﾟｰｼﾞ", {"F6"}},
        {ID_PREV_PANE, "ID_PREV_PANE", "前のｳｨﾝﾄﾞｳに切り替える", "前ﾍﾟｰｼﾞ", {"Shift+F6"}},
        {ID_OLE_EDIT_PROPERTIES, "ID_OLE_EDIT_PROPERTIES", nullptr, nullptr, {"Alt+Return"}},
        {ID_CANCEL_EDIT_CNTR, "ID_CANCEL_EDIT_CNTR", nullptr, nullptr, {"Esc"}},
    };
    return s_commands;
}

const SCommandInfo* FindCommandInfo(int nID)
{
    const auto& table = GetCommandTable();
    auto it = std::find_if(table.begin(), table.end(), [nID](const SCommandInfo& c) { return c.nID == nID; });
    return it == table.end() ? nullptr : &*it;
}

static const std::vector<SMenuPopup>& MainFrameMenu()
{
    static const std::vector<SMenuPopup> s_menu = {
        {"ﾌｧｲﾙ(&F)",
         {{ID_FILE_NEW, "新規作成(&N)\tCtrl+N"},
          {ID_FILE_OPEN, "開く(&O)...\tCtrl+O"},
          {0, nullptr},
          {ID_FILE_MRU_FILE1, kRecentPlaceholder},
          {0, nullptr},
          {ID_APP_EXIT, "終了(&X)"}}},
        {"実行(&R)", {{0, nullptr}, {ID_PORT_SETTING, "ﾎﾟｰﾄ番号の設定 (&P)..."}}},
        {"ﾍﾙﾌﾟ(&H)", {{ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報(&A)..."}}},
    };
    return s_menu;
}

static const std::vector<SMenuPopup>& DocumentMenu()
{
    static const std::vector<SMenuPopup> s_menu = {
        {"ﾌｧｲﾙ(&F)",
         {{ID_FILE_NEW, "新規作成(&N)\tCtrl+N"},
          {ID_FILE_OPEN, "開く(&O)...\tCtrl+O"},
          {ID_FILE_CLOSE, "閉じる(&C)"},
          {ID_FILE_SAVE, "上書き保存(&S)\tCtrl+S"},
          {ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."},
          {0, nullptr},
          {ID_FILE_MRU_FILE1, kRecentPlaceholder},
          {0, nullptr},
          {ID_APP_EXIT, "終了(&X)"}}},
        {"編集(&E)",
         {{ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z"},
          {0, nullptr},
          {ID_EDIT_CUT, "切り取り(&T)\tCtrl+X"},
          {ID_EDIT_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C"},
          {ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"},
          {ID_EDIT_SELECT_ALL, "すべて選択(&L)\tCtrl+A"},
          {0, nullptr},
          {ID_EDIT_FIND, "検索(&F)...\tCtrl+F"},
          {ID_EDIT_REPEAT, "次を検索(&I)\tF3"},
          {ID_EDIT_REPLACE, "置換(&E)\tCtrl+H"}}},
        {"実行(&R)",
         {{ID_COMM_START, "通信ｽﾀｰﾄ (&S)"}, {0, nullptr}, {ID_PORT_SETTING, "ﾎﾟｰﾄ番号の設定 (&P)..."}}},
        {"ｳｨﾝﾄﾞｳ(&W)", {{ID_WINDOW_CASCADE, "重ねて表示(&C)"}, {ID_WINDOW_TILE_HORZ, "並べて表示(&T)"}}},
        {"ﾍﾙﾌﾟ(&H)", {{ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報 (&A)..."}}},
    };
    return s_menu;
}

const std::vector<SMenuPopup>& GetMenuTable(int nMenuID)
{
    return nMenuID == IDR_PAKRUNTYPE ? DocumentMenu() : MainFrameMenu();
}

} // namespace pakrun
