#pragma once
// A pseudo-terminal whose master side plays the device of an end-to-end benchmark.

#include <string>

namespace pakrun::bench {

class CBenchPty {
public:
    /// Opens the pair in raw mode; throws std::runtime_error on failure.
    CBenchPty();
    ~CBenchPty();
    CBenchPty(const CBenchPty&) = delete;
    CBenchPty& operator=(const CBenchPty&) = delete;

    int Master() const { return m_nMaster; }
    const std::string& SlavePath() const { return m_strSlave; }

private:
    int m_nMaster = -1;
    int m_nSlave = -1;  ///< held open so that the master does not hang up between openers
    std::string m_strSlave;
};

} // namespace pakrun::bench
