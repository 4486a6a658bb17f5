#pragma once
// General text operations on CP932 byte text: the text between two delimiters, the fields of
// a delimited text, the last occurrence of a string, and the replacement of delimited spans.
// They compare single bytes; the delimiters the script language uses (",", the double quote,
// "#") never occur as the second byte of a double-byte character.

#include "script/ScriptText.h"

#include <string>
#include <string_view>

namespace pakrun {

/// Removes space, tab, CR, LF, vertical tab and form feed from both ends.
std::string TrimText(std::string_view text);

/// The text between the first chOpen and the next chClose after it; empty when either is
/// missing. bTrim trims the result.
std::string ExtractBetween(std::string_view src, char chOpen, char chClose, bool bTrim);

/// Number of chDelim-separated fields of the trimmed text, counted up to pszStop (nullptr: no
/// stop string); 0 for a text that is empty after trimming. A delimiter followed only by
/// blanks does not open another field.
int CountFields(std::string_view text, char chDelim, const char* pszStop);

/// Field n (0-based) of the text split at chDelim, ending at the first pszStop (nullptr: no
/// stop string); empty when there is no such field. bTrim trims the field.
std::string GetField(std::string_view text, int n, char chDelim, const char* pszStop, bool bTrim);

/// Position of the last occurrence of str lying wholly within the first nLimit bytes of buf
/// (nLimit beyond the end of buf means the whole of buf), or -1.
int FindLast(std::string_view buf, std::string_view str, int nLimit);

/// Replaces every span from strLeft to strRight in strTarget by strRepl (only strLeft when
/// strRight is empty) and returns the number of replacements, or -1 when strTarget or strLeft
/// is empty. Text just inserted is never searched again. pPump, when given, runs once at
/// the start of every pass.
int ReplaceSpans(std::string& strTarget, std::string_view strRepl, std::string_view strLeft,
                 std::string_view strRight, IPump* pPump = nullptr);

} // namespace pakrun
