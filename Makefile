# make        draws the guide's pictures and the README's moving picture
#             (docs/pictures, from the guide's examples run against the
#             stand-in host), builds dist/Halvox.dll (its export and import
#             tables are checked) and the release zip dist/Halvox-<version>.zip
# make test   also builds and runs the unit tests (-m32) and the wine tier
#
# TOOLS="bench fuzz" asks tools/ensureTools.sh for extra tool sets.

JOBS ?= 4
CMAKE ?= cmake
CTEST ?= ctest

.PHONY: all tools dll pictures layers unit wine release test clean

all: pictures dll

# Sub-makes of `make test` pass TOOLS_CHECKED=1: the check has run once.
tools:
	@if [ -z "$(TOOLS_CHECKED)" ]; then bash tools/ensureTools.sh $(TOOLS); fi

dll: tools
	$(CMAKE) --preset dll
	$(CMAKE) --build --preset dll --parallel $(JOBS)

# The pictures are made from the unit test build; the release tier checks
# that docs/pictures holds exactly what the tree draws.
pictures: tools
	$(CMAKE) --preset m32
	$(CMAKE) --build --preset m32 --parallel $(JOBS)
	bash tools/makePictures.sh docs/pictures

# Every include in src/ runs down the layers and names its folder.
layers:
	bash tools/checkLayers.sh

unit: dll
	$(CMAKE) --preset m32
	$(CMAKE) --build --preset m32 --parallel $(JOBS)
	$(CTEST) --test-dir build/m32 --output-on-failure --no-tests=error --parallel $(JOBS)

wine: dll
	bash tools/runWineTier.sh

# Not part of `make test`: the pixel kernels and the frame step timed against
# floors of our own (and glibc's memcpy and memset, as information), and the
# comment lookup against a plain call, printed as ratios; fails when a goal is
# missed in two of three rounds. Pinned to core BENCH_CORE, so that the
# scheduler does not move it mid-measurement. BENCH_ARGS go to the benchmark
# program (for example --benchmark_filter=drawImage).
BENCH_CORE ?= 1
.PHONY: bench
bench:
	bash tools/ensureTools.sh bench
	$(CMAKE) --preset bench
	$(CMAKE) --build --preset bench --parallel $(JOBS)
	taskset -c $(BENCH_CORE) build/bench/pixelBench $(BENCH_ARGS)

# The exports fuzzed against the stand-in host (clang, ASan + UBSan, -m32).
# `make fuzz` runs for FUZZ_SECONDS with FUZZ_WORKERS processes, keeps what it
# learns in fuzz/corpus and fails on a finding (its input goes to
# fuzz/regressions). `make fuzzsmoke`, part of `make test`, is a short
# fixed-seed run and a replay of fuzz/corpus and fuzz/regressions.
FUZZ_SECONDS ?= 600
FUZZ_WORKERS ?= 4
.PHONY: fuzzbuild fuzz fuzzsmoke
fuzzbuild:
	bash tools/ensureTools.sh fuzz
	$(CMAKE) --preset fuzz
	$(CMAKE) --build --preset fuzz --parallel $(JOBS)

fuzz: fuzzbuild
	bash fuzz/runFuzzer.sh campaign $(FUZZ_SECONDS) $(FUZZ_WORKERS)

fuzzsmoke: fuzzbuild
	bash fuzz/runFuzzer.sh smoke

# Line and branch coverage of src/ from the unit tests (g++ -m32 --coverage,
# -O0), per file, with gcov. No threshold.
.PHONY: coverage
coverage:
	bash tools/ensureTools.sh
	$(CMAKE) --preset coverage
	$(CMAKE) --build --preset coverage --parallel $(JOBS)
	find build/coverage -name '*.gcda' -delete
	$(CTEST) --test-dir build/coverage --no-tests=error --parallel $(JOBS) >build/coverage/ctest.log || \
		{ cat build/coverage/ctest.log; exit 1; }
	bash tools/coverageReport.sh build/coverage

# The release tier: the version block as Linux reads it, what the zip holds,
# the guide page in headless Chromium at a desk's and a phone's width
# (screenshots in build/guideScreenshots), the pictures as the tree draws
# them, and two builds from two folders that must give the same DLL and zip,
# byte for byte, and for a released version exactly its zip kept in releases/.
release: dll
	bash tools/checkVersionResource.sh
	bash tools/checkReleaseZip.sh
	$(CMAKE) --preset m32
	$(CMAKE) --build --preset m32 --parallel $(JOBS)
	bash tools/checkPictures.sh
	JOBS=$(JOBS) bash tools/checkReproducible.sh

# Every tier runs even when an earlier one fails, so one run shows all
# failures; the exit status says whether any tier failed.
test: dll
	@failed=""; \
	$(MAKE) --no-print-directory TOOLS_CHECKED=1 layers || failed="$$failed layers"; \
	$(MAKE) --no-print-directory TOOLS_CHECKED=1 unit || failed="$$failed unit"; \
	$(MAKE) --no-print-directory TOOLS_CHECKED=1 wine || failed="$$failed wine"; \
	$(MAKE) --no-print-directory TOOLS_CHECKED=1 fuzzsmoke || failed="$$failed fuzzsmoke"; \
	$(MAKE) --no-print-directory TOOLS_CHECKED=1 release || failed="$$failed release"; \
	if [ -n "$$failed" ]; then echo "make test: failed tiers:$$failed" >&2; exit 1; fi

clean:
	rm -rf build dist
