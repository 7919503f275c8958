# Thin wrapper over CMake. `make run` and `make test` install what a fresh Debian machine lacks.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
BENCH_BUILD := build-bench
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 60
# An image within the size limit takes half a gigabyte, and a decoder's rows as much again.
FUZZ_RSS_MB ?= 4096
# A shared machine's figures wander by a tenth from run to run: the median of a few runs holds still.
BENCH_RUNS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
PREFIX ?= /usr/local
# What runs a second time with transparent huge pages refused to the process: the file paths and the
# operations, whose figures leaned on them.
NO_HUGE_PAGES := ^(LoadBmp|SaveBmp|File/|Operation/)

.PHONY: all deps build run install test test-asan bench fuzz robustness clean

all: build

deps:
	@tools/install-deps.sh build

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DLUMATROVE_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)

# The program looks for wait.ani in its working directory, the build folder.
run:
ifeq ($(DISPLAY)$(WAYLAND_DISPLAY),)
	$(error no display to show the program on; run it on a desktop, or as: xvfb-run -a make run)
endif
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && ./lumatrove

# DESTDIR stages the files for a package, as usual.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

test: build
	@tools/install-deps.sh desktop
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLUMATROVE_SANITIZE=ON -DLUMATROVE_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target lumatrove_tests
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Saves and settings writes killed hundreds of times, and the peak memory of a huge declared image.
KILLS ?= 300
robustness: build
	$(BUILD)/tests/lumatrove_robustness $(KILLS)

bench: deps
	@tools/install-deps.sh bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DLUMATROVE_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target lumatrove_bench
	$(BENCH_BUILD)/bench/lumatrove_bench $(BENCH_RUNS)
	LUMATROVE_ISA=baseline $(BENCH_BUILD)/bench/lumatrove_bench --benchmark_filter='^Operation/' $(BENCH_RUNS)
	LUMATROVE_HUGE_PAGES=off $(BENCH_BUILD)/bench/lumatrove_bench --benchmark_filter='$(NO_HUGE_PAGES)' $(BENCH_RUNS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target lumatrove lumatrove_desktop_bench
	bench/batch_bench.sh $(BENCH_BUILD)
	bench/idle_cpu.sh $(BENCH_BUILD)
	xvfb-run -a -s "-screen 0 2000x1200x24" $(BENCH_BUILD)/bench/lumatrove_desktop_bench

fuzz: deps
	@tools/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMATROVE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	for target in $(FUZZ_BUILD)/fuzz/*_fuzz; do \
	  name=$$(basename $$target _fuzz); corpus=tests/fuzz_corpus/$${name%%_*}; \
	  mkdir -p fuzz-out/$$name && LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/library_leaks.supp $$target -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=$(FUZZ_RSS_MB) fuzz-out/$$name $$corpus || exit 1; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) fuzz-out
