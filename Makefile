# make        builds dist/Halvox.dll (its export and import tables are checked)
# make test   also builds and runs the unit tests (-m32) and the wine tier
#
# TOOLS="bench fuzz" asks tools/ensureTools.sh for extra tool sets.

JOBS ?= 4
CMAKE ?= cmake
CTEST ?= ctest

.PHONY: all tools dll unit wine release test clean

all: dll

# Sub-makes of `make test` pass TOOLS_CHECKED=1: the check has run once.
tools:
	@if [ -z "$(TOOLS_CHECKED)" ]; then bash tools/ensureTools.sh $(TOOLS); fi

dll: tools
	$(CMAKE) --preset dll
	$(CMAKE) --build --preset dll --parallel $(JOBS)

unit: dll
	$(CMAKE) --preset m32
	$(CMAKE) --build --preset m32 --parallel $(JOBS)
	$(CTEST) --test-dir build/m32 --output-on-failure --no-tests=error --parallel $(JOBS)

wine: dll
	bash tools/runWineTier.sh

# Not part of `make test`: the pixel kernels and the frame step timed against
# memcpy, memset and the plain loops, printed as ratios. BENCH_ARGS go to the
# benchmark program (for example --benchmark_filter=drawImage).
.PHONY: bench
bench:
	bash tools/ensureTools.sh bench
	$(CMAKE) --preset bench
	$(CMAKE) --build --preset bench --parallel $(JOBS)
	build/bench/pixelBench $(BENCH_ARGS)

# The release tier: the version block as Linux reads it, and two builds from
# two folders that must give the same DLL and zip, byte for byte.
release: dll
	bash tools/checkVersionResource.sh
	JOBS=$(JOBS) bash tools/checkReproducible.sh

# Every tier runs even when an earlier one fails, so one run shows all
# failures; the exit status says whether any tier failed.
test: dll
	@failed=""; \
	$(MAKE) --no-print-directory TOOLS_CHECKED=1 unit || failed="$$failed unit"; \
	$(MAKE) --no-print-directory TOOLS_CHECKED=1 wine || failed="$$failed wine"; \
	$(MAKE) --no-print-directory TOOLS_CHECKED=1 release || failed="$$failed release"; \
	if [ -n "$$failed" ]; then echo "make test: failed tiers:$$failed" >&2; exit 1; fi

clean:
	rm -rf build dist
