/*
 * Plain integer ids compared only by value: CCommandTarget::FindEntry takes the first table row
 * whose nID equals the id, so two names given one value would reach the same row.
 */
#pragma once
// Command, dialog and timer numbers that the program routes by.

namespace pakrun {

// Values here are not in order: ID_RECENT_RUNS (32787) comes before 32783 to 32786, and
// ID_COMM_CANCEL jumps to 61217, so a new id has to be checked against every line, not just its
// neighbours.
inline constexpr int ID_COMM_START = 32771;
inline constexpr int ID_PORT_SETTING = 32773;
inline constexpr int ID_CLOSE_NOSAVE = 32775;
inline constexpr int ID_APP_LANGUAGE = 32780;
inline constexpr int ID_LOG_KEEP = 32781;
inline constexpr int ID_LOG_FOLDER = 32782;
inline constexpr int ID_RECENT_RUNS = 32787;
inline constexpr int ID_WINDOW_NEXT = 32783;
inline constexpr int ID_WINDOW_PREV = 32784;
inline constexpr int ID_CHECK_SCRIPT = 32785;
inline constexpr int ID_VIEW_TRAFFIC = 32786;
inline constexpr int ID_COMM_CANCEL = 61217;

inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
// Between ID_FILE_MRU_FILE1 (57616) and ID_FILE_MRU_FILE4 (57619), the values 57617 and 57618
// carry no name in this list.
inline constexpr int ID_FILE_MRU_FILE1 = 57616;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_APP_ABOUT = 57664;

inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_FIND = 57636;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_REPEAT = 57640;
inline constexpr int ID_EDIT_REPLACE = 57641;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_EDIT_REDO = 57644;

inline constexpr int ID_WINDOW_NEW = 57648;
inline constexpr int ID_WINDOW_ARRANGE = 57649;
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE_HORZ = 57651;

inline constexpr int ID_CANCEL_EDIT_CNTR = 32768;
inline constexpr int ID_FILE_MRU_FILE4 = 57619;
inline constexpr int ID_OLE_EDIT_PROPERTIES = 57860;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;

inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;
inline constexpr int ID_INDICATOR_KANA = 59142;

// The IDR_ and IDD_ values, 128 to 132, lie far below every ID_ value above.
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDR_PAKRUNTYPE = 129;

inline constexpr int IDD_COMM = 130;
inline constexpr int IDD_PORT = 132;

} // namespace pakrun
