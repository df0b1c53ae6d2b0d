// SHA-256 through OpenSSL's libcrypto: the digest is not ours to write.
#include "designer/report/FileDigest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "platform/Files.h"

namespace refhost {

// Any failure returns the default digest (size -1, empty hash), so a caller never gets a partial
// result. The size is counted from the bytes read and stored only at the end.
FileDigest DigestFile(const std::string& path) {
    FileDigest digest;
    std::unique_ptr<FILE, int (*)(FILE*)> file(platform::OpenFile(path.c_str(), "rb"), &std::fclose);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!file || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return digest;
    int64_t size = 0;
    char block[1 << 16];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file.get())) > 0;
         size += static_cast<int64_t>(got))
        if (EVP_DigestUpdate(context.get(), block, got) != 1) return digest;
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // fread returns 0 both at end of file and on a read error; ferror tells the two apart, so a
    // failed read gives no hash of a truncated file.
    if (std::ferror(file.get()) || EVP_DigestFinal_ex(context.get(), hash, &length) != 1) return digest;
    static const char kHex[] = "0123456789abcdef";
    // Each byte becomes two lowercase hex digits, high nibble first: 0x3f becomes "3f", and
    // SHA-256's 32 bytes give 64 digits.
    for (unsigned int i = 0; i < length; ++i) {
        digest.sha256 += kHex[hash[i] >> 4];
        digest.sha256 += kHex[hash[i] & 0xF];
    }
    digest.size = size;
    return digest;
}

}  // namespace refhost
