#pragma once
// What the script parsers give back: their result, or what is wrong and on which line. A
// parser shows nothing; the program that hosts it decides how an error is shown (a box over
// the selected line, or FILE:LINE: MESSAGE).

#include "script/Messages.h"

#include <utility>
#include <variant>

namespace pakrun {

struct ScriptError {
    int nLine = -1;     ///< the 0-based line the error is on; -1 for the script as a whole
    msg::Message text;  ///< shown with the caption msg::kCaption
};

/// A value of type T, or the error E that kept it from being made.
template <class T, class E = ScriptError>
class [[nodiscard]] Expected {
public:
    Expected(T value) : m_result(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) : m_result(std::in_place_index<1>, std::move(error)) {}

    bool HasValue() const { return m_result.index() == 0; }
    explicit operator bool() const { return HasValue(); }
    const T& operator*() const { return std::get<0>(m_result); }
    const T* operator->() const { return &std::get<0>(m_result); }
    const E& Error() const { return std::get<1>(m_result); }

private:
    std::variant<T, E> m_result;
};

} // namespace pakrun
