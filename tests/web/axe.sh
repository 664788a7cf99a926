#!/usr/bin/env bash
# axe-core, the accessibility check the page test runs in the browser, from
# the npm registry: the package of a pinned version, taken only when its
# digest is the one pinned here, unpacked without running anything of it.
#   bash axe.sh OUT.js
set -euo pipefail
version=4.14.1
digest=sha512-FHfa+lmNjQZfJz1q8wKqIDwC6DExcHt/pkjNQb09a3NPjCKg2rhu5qb2S4r76ASyFNNtuFooJpZe37OgudVGtQ==
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
npm pack --silent --ignore-scripts "axe-core@$version" --pack-destination "$work" >/dev/null
package=$work/axe-core-$version.tgz
got=sha512-$(openssl dgst -sha512 -binary "$package" | base64 -w 0)
if [ "$got" != "$digest" ]; then
    echo "axe.sh: axe-core $version from the registry is not the package pinned ($got)" >&2
    exit 1
fi
tar -xzf "$package" -C "$work" package/axe.min.js
mkdir -p "$(dirname "$out")"
mv "$work/package/axe.min.js" "$out"
