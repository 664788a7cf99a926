#!/usr/bin/python3
# `mus video` of a 3-minute note presentation in each format, beside the
# ffmpeg command line encoding the very same frames and samples, read from a
# pipe, with the same codecs and settings: the floor. Both run in turn, on the
# same processors, three times each; best wall and CPU (user + system) times,
# of the encoding process alone (the pipe's source is mus's own lossless file,
# unpacked to raw pictures and samples by a second ffmpeg, not counted).
#   /usr/bin/python3 bench/video_speed.py [build/mus] [CPUS]
import os, resource, subprocess, sys, tempfile, time

mus = sys.argv[1] if len(sys.argv) > 1 else "build/mus"
cpus = sys.argv[2] if len(sys.argv) > 2 else "0-3"
work = tempfile.mkdtemp(prefix="video-speed-")

names = ["C4", "E4", "G4", "C5", "B4", "D5", "F4", "A4", "r"]
lengths = [250, 250, 125, 125, 500, 250]
words, total = [], 0
while total < 180_000:
    n = len(words)
    words.append("%s=%d" % (names[n % len(names)], lengths[n % len(lengths)]))
    total += lengths[n % len(lengths)]
with open(os.path.join(work, "long.txt"), "w") as f:
    f.write(" ".join(words) + "\n")
piece = os.path.join(work, "LONG.MUS")
subprocess.run([mus, "build", os.path.join(work, "long.txt"), "-o", piece], check=True)
last = subprocess.run([mus, "dump", piece], capture_output=True, text=True, check=True).stdout.splitlines()[-1]
minutes, seconds = last.split()[-3].split(":")  # "1218 records, 3:00.000 playing time"
length_s = int(minutes) * 60 + float(seconds)

# The same codecs and settings as mus's encoder module.
settings = {
    "mp4": ["-fps_mode", "cfr", "-r", "30", "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-g", "60", "-force_key_frames", "expr:gte(t,n_forced*2)",
            "-pix_fmt", "yuv420p", "-colorspace", "smpte170m", "-color_range", "tv",
            "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"],
    "webm": ["-fps_mode", "passthrough", "-c:v", "libvpx-vp9", "-crf", "24", "-b:v", "0", "-deadline", "good",
             "-cpu-used", "5", "-row-mt", "1", "-g", "60", "-force_key_frames", "expr:gte(t,n_forced*2)", "-pix_fmt", "yuv420p", "-colorspace", "smpte170m",
             "-color_range", "tv", "-c:a", "libopus", "-b:a", "128k"],
    "mkv": ["-fps_mode", "passthrough", "-c:v", "ffv1", "-level", "3", "-slices", "16", "-slicecrc", "1",
            "-g", "60", "-force_key_frames", "expr:gte(t,n_forced*2)", "-c:a", "flac"],
}

lossless = os.path.join(work, "source.mkv")
subprocess.run([mus, "video", piece, "-o", lossless], check=True)
raw = os.path.join(work, "raw.nut")  # on disk, so that unpacking it costs the floor nothing
subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", lossless, "-c:v", "rawvideo", "-c:a", "pcm_s16le",
                "-fps_mode", "passthrough", raw], check=True)
os.remove(lossless)


def timed(command, feed=None):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    if feed:
        with open(feed, "rb") as source:
            subprocess.run(["taskset", "-c", cpus] + command, stdin=source, check=True)
    else:
        subprocess.run(["taskset", "-c", cpus] + command, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


print("piece: %d records, %.1f s; pictures 1280x960 at 30 frames a second; processors %s" %
      (len(words), length_s, cpus))
print("%-5s %22s %22s %14s" % ("", "mus video wall / CPU", "ffmpeg floor wall / CPU", "ratio wall, CPU"))
for ext, options in settings.items():
    out = os.path.join(work, "out." + ext)
    mine, floor = [], []
    for _ in range(3):
        mine.append(timed([mus, "video", piece, "-o", out]))
        floor.append(timed(["ffmpeg", "-v", "error", "-y", "-f", "nut", "-i", "pipe:0"] + options + [out], raw))
    m = (min(w for w, _ in mine), min(c for _, c in mine))
    f = (min(w for w, _ in floor), min(c for _, c in floor))
    print("%-5s %10.2f s %8.2f s %10.2f s %8.2f s %6.2fx %6.2fx   mus: %.3f of the piece's length" %
          (ext, m[0], m[1], f[0], f[1], m[0] / f[0], m[1] / f[1], m[0] / length_s))
subprocess.run(["rm", "-rf", work])
