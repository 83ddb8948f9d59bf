#!/bin/sh
# Makes the test-only certificate authority and the loopback server
# certificate the self-update's HTTPS tests serve (valid for 127.0.0.1 and
# localhost, ten years). Run it here to make them again; nothing but the
# tests trusts this authority.
set -e
cd "$(dirname "$0")"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Board service test authority" \
    -keyout ca.key -out ca.pem
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key -out server.csr
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 3650 -extfile server.ext \
    -out server.pem
# A second authority that signs the same kind of certificate: one the
# update must refuse.
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Unknown authority" -keyout other.key -out other.pem
rm -f server.csr server.ext ca.srl ca.key other.key
