#!/usr/bin/env bash
# Signs an update manifest with an Ed25519 private key kept outside the repository.
#   sign-update-manifest.sh <private-key.pem> <update.json>   writes <update.json>.sig (64 raw bytes)
#   sign-update-manifest.sh --public-key <private-key.pem>    prints the key for -DVL_UPDATE_PUBLIC_KEY
#   sign-update-manifest.sh --new-key <private-key.pem>       makes a new private key (mode 600)
# Release archives are described in the manifest by "sha256" (hex) and "size" (bytes):
#   sha256sum app.tar.xz; stat -c %s app.tar.xz
set -euo pipefail

usage() { sed -n '2,7p' "$0" >&2; exit 2; }
[[ $# -eq 2 ]] || usage

case "$1" in
--public-key)
    # The raw key is the last 32 bytes of the DER public key.
    openssl pkey -in "$2" -pubout -outform DER | tail -c 32 | base64 -w0
    echo
    ;;
--new-key)
    [[ -e "$2" ]] && { echo "refusing to overwrite $2" >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    ;;
-*) usage ;;
*)
    openssl pkeyutl -sign -rawin -inkey "$1" -in "$2" -out "$2.sig"
    echo "signed: $2.sig"
    ;;
esac
