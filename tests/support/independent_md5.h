#pragma once

// The .MD5 signature of an RS-274X file, computed for the tests by another implementation
// than the writer's (OpenSSL's MD5, not nettle's), over what the format says it covers: every
// byte before the .MD5 record, CR and LF left out. Link plotwick_independent_md5 to use it.

#include <openssl/evp.h>

#include <cstddef>
#include <string>

namespace plotwick::testsupport {

// The signature record's position in `file`: the comment form or the statement form.
inline std::size_t md5RecordAt(const std::string& file) {
    const std::size_t comment = file.find("G04 #@! TF.MD5,");
    return comment != std::string::npos ? comment : file.find("%TF.MD5,");
}

// The 32 lower-case hex digits the file's bytes before its .MD5 record call for; "" when it
// has none.
inline std::string independentMd5(const std::string& file) {
    const std::size_t at = md5RecordAt(file);
    if (at == std::string::npos)
        return "";
    std::string signedBytes;
    for (std::size_t i = 0; i < at; ++i) {
        if (file[i] != '\r' && file[i] != '\n')
            signedBytes += file[i];
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(signedBytes.data(), signedBytes.size(), digest, &length, EVP_md5(), nullptr) !=
        1)
        return "(OpenSSL's MD5 failed)";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

// The digits the file's .MD5 record states; "" when it has none.
inline std::string statedMd5(const std::string& file) {
    const std::size_t at = md5RecordAt(file);
    if (at == std::string::npos)
        return "";
    const std::size_t start = file.find(',', at) + 1;
    return file.substr(start, file.find('*', start) - start);
}

// `file` with its .MD5 record, whose digits depend on every byte before it, left out.
inline std::string withoutMd5Record(std::string file) {
    const std::size_t at = md5RecordAt(file);
    if (at != std::string::npos)
        file.erase(at, file.find("\r\n", at) + 2 - at);
    return file;
}

}  // namespace plotwick::testsupport
