#include "rules/regenerated_text.h"

namespace regenerated_text_detail {

qsizetype 编号行(qsizetype k, char16_t (&buffer)[64])
{
    static constexpr QStringView kBefore = u"/*---------------";
    static constexpr QStringView kAfter = u"-------------*/\r\n";
    char16_t* out = std::copy(kBefore.utf16(), kBefore.utf16() + kBefore.size(), buffer);
    char16_t digits[24];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + k % 10);
        k /= 10;
    } while (k > 0);
    while (n > 0)
        *out++ = digits[--n];
    out = std::copy(kAfter.utf16(), kAfter.utf16() + kAfter.size(), out);
    return out - buffer;
}

}  // namespace regenerated_text_detail

现内容文字 生成现内容(const 规则表& 规则数组, bool 写编号)
{
    qsizetype size = 0;
    写出现内容(规则数组, 写编号, [&size](QStringView piece) { size += piece.size(); });
    现内容文字 result;
    result.文本.reserve(size);
    写出现内容(规则数组, 写编号, [&result](QStringView piece) { result.文本.append(piece); });
    if (写编号 && 规则数组.size() > 1)
        result.首行长度 = result.文本.indexOf(u'\n') + 1;
    return result;
}
