/*
 * Makes a P-256 key and an X.509 certificate in memory with OpenSSL, then passes both as PEM text
 * into Qt's classes. The constructor does all of this once; server() and client() then build a
 * fresh configuration from the two stored results on each call. isValid() tells whether both ended
 * up as usable Qt objects, so a test can check it before starting a server.
 */
#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace vl::test {

// A self-signed certificate for 127.0.0.1 made for one test, or for another name and its
// alternative names ("DNS:site.test"). The server presents it; a client trusts it only
// through the configuration it is handed, never system-wide.
class TestCertificate {
public:
    explicit TestCertificate(const char* commonName = "127.0.0.1",
                             const char* alternativeNames = "IP:127.0.0.1,DNS:localhost") {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
        // The version field counts from zero: 2 means X.509 v3, the version that may carry
        // extensions such as the alternative names below.
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        // The start lies an hour back, so a clock slightly behind still accepts the certificate;
        // it ends 24 hours from now.
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
        // The issuer is a copy of the subject, so the name must be complete before this call.
        X509_set_issuer_name(cert.get(), name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
        if (X509_EXTENSION* names =
                X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, alternativeNames)) {
            // The certificate takes its own copy of the extension, which is why the original is
            // freed here.
            X509_add_ext(cert.get(), names, -1);
            X509_EXTENSION_free(names);
        }
        // The signature covers the fields and the extension, so signing comes after all of them
        // are set.
        X509_sign(cert.get(), key.get(), EVP_sha256());

        std::unique_ptr<BIO, decltype(&BIO_free)> certPem(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_X509(certPem.get(), cert.get());
        std::unique_ptr<BIO, decltype(&BIO_free)> keyPem(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        certificate_ = QSslCertificate(read(certPem.get()));
        key_ = QSslKey(read(keyPem.get()), QSsl::Ec);
    }

    QSslConfiguration server() const {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate_);
        configuration.setPrivateKey(key_);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        return configuration;
    }
    // The system's settings with this certificate trusted as well; peers are still verified.
    QSslConfiguration client() const {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(certificate_);
        return configuration;
    }
    bool isValid() const { return !certificate_.isNull() && !key_.isNull(); }

private:
    static QByteArray read(BIO* bio) {
        char* data = nullptr;
        // The pointer leads into the BIO's own buffer; QByteArray copies the bytes, so the result
        // outlives the BIO.
        const long size = BIO_get_mem_data(bio, &data);
        return QByteArray(data, qsizetype(size));
    }

    QSslCertificate certificate_;
    QSslKey key_;
};

} // namespace vl::test
