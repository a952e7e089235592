/*
 * Exercises verifyEd25519() on a manifest's signature and verifyArchive() on an archive's size and
 * SHA-256 digest. The first two tests begin with inputs that pass and then spoil them. The last
 * runs the signing script as a separate process and feeds its public key and signature file to
 * verifyEd25519(), so script and verifier have to agree on their formats.
 */
#include "Updater/UpdateVerification.h"

#include "UpdateTestKeys.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace vl::update;

namespace {

using KeyPair = vl::test::UpdateTestKeys;

// ASSERT_TRUE leaves only this function, so a failed open marks the test as failed but the caller
// still runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(UpdateVerification, AcceptsOnlyTheSignatureOfTheExactManifestByTheKey) {
    const KeyPair keys;
    const KeyPair other;
    const QByteArray manifest = R"({"version":"2.0"})";
    const QByteArray signature = keys.sign(manifest);

    EXPECT_TRUE(verifyEd25519(keys.publicKey(), manifest, signature));
    EXPECT_FALSE(verifyEd25519(keys.publicKey(), R"({"version":"2.1"})", signature));
    EXPECT_FALSE(verifyEd25519(other.publicKey(), manifest, signature));
    EXPECT_FALSE(verifyEd25519(keys.publicKey(), manifest, signature.left(63)));
    EXPECT_FALSE(verifyEd25519({}, manifest, signature));
    QByteArray flipped = signature;
    flipped[10] = char(flipped[10] ^ 1);
    EXPECT_FALSE(verifyEd25519(keys.publicKey(), manifest, flipped));
}

TEST(UpdateVerification, ChecksArchiveSizeAndDigest) {
    QTemporaryDir dir;
    const QByteArray content = "archive bytes";
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    writeFile(dir.filePath("a.tar.xz"), content);
    writeFile(dir.filePath("empty.tar.xz"), {});

    struct Case {
        const char* file;
        qint64 size;
        QByteArray sha;
        std::optional<QString> failure;
    };
    // The content is 13 bytes long, so the second row expects 14 and reports the size, while the
    // third has the right size and fails on the digest. An empty file is refused although the
    // expected size of 0 matches it.
    const Case cases[] = {
        {"a.tar.xz", content.size(), digest, std::nullopt},
        {"a.tar.xz", content.size() + 1, digest, "vantaloop.update.error.archive_size_mismatch"},
        {"a.tar.xz", content.size(), QByteArray(32, 0), "vantaloop.update.error.archive_hash_mismatch"},
        {"empty.tar.xz", 0, digest, "vantaloop.update.error.download_file_validation_failed"},
        {"missing.tar.xz", 5, digest, "vantaloop.update.error.download_file_validation_failed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verifyArchive(dir.filePath(c.file), c.size, c.sha), c.failure) << c.file;
}

TEST(UpdateVerification, TheSigningScriptMakesSignaturesTheAppAccepts) {
    QTemporaryDir dir;
    const QString script = QStringLiteral(VL_TEST_SOURCE_ROOT "/scripts/sign-update-manifest.sh");
    const QString key = dir.filePath("release.pem");
    const QString manifest = dir.filePath("update.json");
    writeFile(manifest, R"({"version":"3.0"})");

    // EXPECT rather than ASSERT, because the lambda returns a value and ASSERT needs a void
    // function.
    auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.start(script, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput().trimmed();
    };
    // This run has to come first: both later ones name the key file it makes.
    run({"--new-key", key});
    const QByteArray publicKey = QByteArray::fromBase64(run({"--public-key", key}));
    run({key, manifest});

    QFile signature(manifest + ".sig");
    ASSERT_TRUE(signature.open(QIODevice::ReadOnly));
    EXPECT_TRUE(verifyEd25519(publicKey, R"({"version":"3.0"})", signature.readAll()));
}
