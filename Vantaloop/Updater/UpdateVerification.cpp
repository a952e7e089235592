/*
 * Checks update data in two independent ways: an Ed25519 signature over a message held in memory,
 * and the size and SHA-256 digest of an archive on disk. The signature check takes raw bytes and
 * reaches OpenSSL through a table of function pointers that is filled once and shared by later
 * calls. The archive check goes from cheap to costly, so a file is hashed only after its size
 * matches. Neither check calls the other.
 */
#include "Updater/UpdateVerification.h"

#include "Base/Debug.h"
#include "Base/LoadedLibrary.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <memory>
#include <optional>

namespace vl::update {

namespace {

// The few functions of the crypto library that check a signature, loaded at the first check.
struct Crypto {
    decltype(&::EVP_PKEY_new_raw_public_key) EVP_PKEY_new_raw_public_key = nullptr;
    decltype(&::EVP_PKEY_free) EVP_PKEY_free = nullptr;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new = nullptr;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free = nullptr;
    decltype(&::EVP_DigestVerifyInit) EVP_DigestVerifyInit = nullptr;
    decltype(&::EVP_DigestVerify) EVP_DigestVerify = nullptr;
};

// nullptr when the library cannot be loaded (said once in the log): no signature is then valid.
const Crypto* crypto() {
    // The static is initialized once, even with several threads calling, and a failure is kept
    // too: there is no second attempt to load until the process restarts.
    static const std::optional<Crypto> loaded = []() -> std::optional<Crypto> {
        LoadedLibrary library(QStringLiteral(VL_LIBCRYPTO_SONAME));
        Crypto c;
        VL_BIND(library, c, EVP_PKEY_new_raw_public_key);
        VL_BIND(library, c, EVP_PKEY_free);
        VL_BIND(library, c, EVP_MD_CTX_new);
        VL_BIND(library, c, EVP_MD_CTX_free);
        VL_BIND(library, c, EVP_DigestVerifyInit);
        VL_BIND(library, c, EVP_DigestVerify);
        if (library.error().isEmpty()) return c;
        Debug::log("Updates cannot be verified: " + library.error());
        return std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

} // namespace

QByteArray builtInPublicKey() {
    const QByteArray key = QByteArray::fromBase64(QByteArrayLiteral(VL_UPDATE_PUBLIC_KEY));
    // Decoding skips characters outside the Base64 alphabet by default, so the length test is what
    // rejects a malformed key. The empty result then fails the size check in verifyEd25519().
    return key.size() == 32 ? key : QByteArray();
}

bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature) {
    // The call below is told to read 32 bytes whatever the array holds, so a shorter key must be
    // stopped here.
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    const Crypto* c = crypto();
    if (!c) return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        c->EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                       reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
        c->EVP_PKEY_free);
    if (!key) return false;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(c->EVP_MD_CTX_new(),
                                                                          c->EVP_MD_CTX_free);
    // The digest type stays null because Ed25519 does its own hashing and takes the message in one
    // call.
    if (!context || c->EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Errors can come back as negative numbers, which would convert to true, so the result is
    // compared with 1.
    return c->EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                               size_t(signature.size()),
                               reinterpret_cast<const unsigned char*>(message.constData()),
                               size_t(message.size())) == 1;
}

QByteArray sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error midway discards the partial digest.
    if (!hash.addData(&file)) return {};
    return hash.result();
}

std::optional<QString> verifyArchive(const QString& path, qint64 expectedSize,
                                     const QByteArray& expectedSha256) {
    const QFileInfo info(path);
    // An empty file is refused here even if expectedSize is 0.
    if (!info.isFile() || info.size() <= 0)
        return QStringLiteral("vantaloop.update.error.download_file_validation_failed");
    if (info.size() != expectedSize) return QStringLiteral("vantaloop.update.error.archive_size_mismatch");
    // Both sides are raw digests of 32 bytes, not 64 hex characters. A file that cannot be read
    // gives an empty digest and is reported as a mismatch.
    if (sha256OfFile(path) != expectedSha256)
        return QStringLiteral("vantaloop.update.error.archive_hash_mismatch");
    return std::nullopt;
}

} // namespace vl::update
