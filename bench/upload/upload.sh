#!/usr/bin/env bash
# Upload benchmark: an album of N camera-like 12-megapixel photos is made with
# kestor-cli generate and uploaded with kestor-cli upload to a pyftpdlib
# server on 127.0.0.1. Then one photo's pixels and another's comment change,
# the album is generated again and uploaded again. Prints, for both uploads,
# the wall time, the files and bytes the server received, and the files the
# second upload sent.
#
#   bench/upload/upload.sh [N] [build-dir]      (default: 100 photos, build)
set -euo pipefail
cd "$(dirname "$0")/../.."
count=${1:-100}
build=${2:-build}
work=${BENCH_WORK:-$build/bench-upload}
mkdir -p "$work"
work=$(realpath "$work")
cli="$(realpath "$build")/bin/kestor-cli"
py=/usr/bin/python3

[ -x "$cli" ] || {
    echo "build first: make build" >&2
    exit 1
}

# Eight distinct photo-like pictures (smooth noise, so they compress like
# photos do), 4000 x 3000, copied to make N photos.
if [ ! -f "$work/base/photo7.jpg" ]; then
    mkdir -p "$work/base"
    for i in 0 1 2 3 4 5 6 7; do
        for band in r g b; do
            vips gaussnoise "$work/base/$band.v" 4000 3000 --mean $((60 + 20 * i)) --sigma 50
        done
        vips bandjoin "$work/base/r.v $work/base/g.v $work/base/b.v" "$work/base/rgb.v"
        vips gaussblur "$work/base/rgb.v" "$work/base/blur.v" 4
        vips cast "$work/base/blur.v" "$work/base/photo$i.jpg[Q=90]" uchar
    done
    rm -f "$work"/base/*.v
    exiftool -q -overwrite_original -Make=Kestor -Model="Bench Camera" \
        -DateTimeOriginal="2026:06:21 09:30:00" -Comment="A photo" "$work"/base/photo?.jpg
fi
rm -rf "$work/photos" "$work/album" "$work/config" "$work/server"
mkdir -p "$work/photos" "$work/config" "$work/server/home"
for ((i = 0; i < count; ++i)); do
    cp "$work/base/photo$((i % 8)).jpg" "$work/photos/$(printf 'IMG_%04d.jpg' "$i")"
done

export KESTOR_CONFIG_DIR="$work/config"
generate() {
    "$cli" generate --source "$work/photos" --template modern --image-size 1024 --thumb-size 160 \
        --quality 75 --out "$work/album" --no-history >/dev/null 2>&1
}

# The server logs every finished STOR with its byte count.
"$py" -c '
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(filename=sys.argv[2], level=logging.INFO, format="%(message)s")
users = DummyAuthorizer()
users.add_user("bench", "bench", sys.argv[1], perm="elradfmw")
FTPHandler.authorizer = users
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
' "$work/server/home" "$work/server/log" >"$work/server/port" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -s "$work/server/port" ] && break; sleep 0.1; done
port=$(cat "$work/server/port")
echo bench >"$work/password"

# One upload: wall time, then what the server received. Active mode: against
# pyftpdlib each passive data connection costs about 0.2 s more, which would
# hide the client's own time.
upload() {
    local label=$1
    : >"$work/server/log"
    local start end
    start=$(date +%s.%N)
    "$cli" upload "$work/album" --host 127.0.0.1 --port "$port" --user bench \
        --password-file "$work/password" --remote-path album >/dev/null 2>&1
    end=$(date +%s.%N)
    "$py" - "$label" "$start" "$end" "$work/server/log" "$work/server/home/album" <<'PY'
import re, sys
label, start, end, log, root = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5]
sent = [(m.group(1), int(m.group(2))) for m in
        (re.search(r"STOR (\S+) completed=1 bytes=(\d+)", line) for line in open(log)) if m]
print(f"{label}: {end - start:.2f} s, {len(sent)} files, {sum(b for _, b in sent) / 1e6:.2f} MB sent")
if len(sent) <= 20:
    for path, size in sent:
        print(f"    {path[len(root) + 1:]} ({size} bytes)")
PY
}

echo "generating $count photos ..."
generate
echo "album: $(find "$work/album" -type f | wc -l) files, $(du -sm "$work/album" | cut -f1) MB"
upload "first upload"

# One photo's pixels (turned upside down) and another's comment change.
vips flip "$work/photos/IMG_0003.jpg" "$work/flipped.jpg" vertical
exiftool -q -overwrite_original -TagsFromFile "$work/photos/IMG_0003.jpg" -all:all "$work/flipped.jpg"
mv "$work/flipped.jpg" "$work/photos/IMG_0003.jpg"
exiftool -q -overwrite_original -Comment="A new caption" "$work/photos/IMG_0005.jpg"
generate
upload "second upload after two changes"
upload "third upload, nothing changed"
