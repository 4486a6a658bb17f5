/*
 * Fills message templates. Compose first turns each argument into a string, composing nested
 * messages recursively, and then hands those strings to Format. Format replaces each %1 to %9 that
 * has a matching argument.
 */
#include "script/Messages.h"

#include <vector>

namespace pakrun::msg {

std::string Format(const char* pszTemplate, const std::vector<std::string>& values)
{
    std::string strOut;
    for (const char* p = pszTemplate; *p; ++p) {
        // A '%' followed by a digit 1 to 9 selects that argument; anything else falls to 9 and is
        // copied as written, as is a placeholder with no argument behind it.
        const unsigned int nArg = p[0] == '%' && p[1] >= '1' && p[1] <= '9' ? static_cast<unsigned int>(p[1] - '1') : 9;
        if (nArg < values.size()) {
            strOut += values[nArg];
            // Skips the placeholder's digit, since the argument has replaced both characters.
            ++p;
        } else {
            strOut += *p;
        }
    }
    return strOut;
}

MessageArg::MessageArg(Message text) : pText(std::make_shared<const Message>(std::move(text))) {}

std::string Compose(const Message& message)
{
    std::vector<std::string> values;
    values.reserve(message.args.size());
    for (const MessageArg& arg : message.args)
        values.push_back(arg.pText ? Compose(*arg.pText) : arg.strValue);
    return Format(message.pszTemplate, values);
}

} // namespace pakrun::msg
