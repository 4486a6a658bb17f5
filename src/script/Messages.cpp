#include "script/Messages.h"

#include <vector>

namespace pakrun::msg {

std::string Format(const char* pszTemplate, std::initializer_list<std::string> args)
{
    const std::vector<std::string> values(args);
    std::string strOut;
    for (const char* p = pszTemplate; *p; ++p) {
        const unsigned int nArg = p[0] == '%' && p[1] >= '1' && p[1] <= '9' ? static_cast<unsigned int>(p[1] - '1') : 9;
        if (nArg < values.size()) {
            strOut += values[nArg];
            ++p;
        } else {
            strOut += *p;
        }
    }
    return strOut;
}

} // namespace pakrun::msg
