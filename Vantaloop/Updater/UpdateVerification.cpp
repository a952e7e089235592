#include "Updater/UpdateVerification.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <memory>

namespace vl::update {

QByteArray builtInPublicKey() {
    const QByteArray key = QByteArray::fromBase64(QByteArrayLiteral(VL_UPDATE_PUBLIC_KEY));
    return key.size() == 32 ? key : QByteArray();
}

bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature) {
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
        &EVP_PKEY_free);
    if (!key) return false;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

QByteArray sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return hash.result();
}

std::optional<QString> verifyArchive(const QString& path, qint64 expectedSize,
                                     const QByteArray& expectedSha256) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0)
        return QStringLiteral("vantaloop.update.error.download_file_validation_failed");
    if (info.size() != expectedSize) return QStringLiteral("vantaloop.update.error.archive_size_mismatch");
    if (sha256OfFile(path) != expectedSha256)
        return QStringLiteral("vantaloop.update.error.archive_hash_mismatch");
    return std::nullopt;
}

} // namespace vl::update
