# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# WINDOWS=OFF builds and tests the engine alone (no Qt needed).
WINDOWS ?= ON

.PHONY: all deps configure build run test test-sanitize clean bench fuzz fuzz-smoke

all: build

deps:
	@QV_WINDOWS=$(WINDOWS) tools/install-deps

configure: deps
	@[ ! -d $(BUILD_DIR)/share ] || chmod -R u+w $(BUILD_DIR)/share
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DQV_WINDOWS=$(WINDOWS) $(CMAKE_FLAGS) > /dev/null

# The tests leave the program's data folder read-only (as an installation is to its
# users); the build writes it again.
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Without ARGS: with a display the main window with the example schematic open; without one
# the examples' batch list, then its report and the first rows of each numeric output.
# With ARGS the program runs on them (ARGS="examples/rc_lowpass.ckt /A").
run: build
ifeq ($(ARGS),)
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BUILD_DIR)/app/quasivolt examples/ce_amplifier.cir; \
	else examples/run-examples $(BUILD_DIR)/app/quasivolt examples/examples.lst; fi
else
	@$(BUILD_DIR)/app/quasivolt $(ARGS)
endif

# The program's data folder is read-only to the program, as an installation is to its
# users: the whole suite runs with it read-only and must leave it as built.
test: build
	@tests/support/share_guard.sh snapshot $(BUILD_DIR)/share $(BUILD_DIR)/share.fingerprint
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600; status=$$?; \
	  cd $(CURDIR) && tests/support/share_guard.sh check $(BUILD_DIR)/share $(BUILD_DIR)/share.fingerprint && exit $$status

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer, in their own build folder.
# Undefined behaviour stops the test that meets it (by default the report is printed and the
# test goes on, so it would pass).
test-sanitize: deps
	@cmake -S . -B $(BUILD_DIR)-asan -G Ninja -DQV_WINDOWS=$(WINDOWS) -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF > /dev/null
	@cmake --build $(BUILD_DIR)-asan -j $(JOBS)
	@cd $(BUILD_DIR)-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS) --timeout 900

# The fuzz targets (libFuzzer, clang) over the program's readers and compiler, each for
# FUZZ_SECONDS seconds (default 60), in build-fuzz/; findings are in build-fuzz/findings.
# The source folder is mapped out of the line tables: without it the compiler cache keys
# every object by its working folder, and each checkout compiles the whole engine again.
FUZZ_SECONDS ?= 60
fuzz: deps
	@tools/install-deps clang
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_DIR)-fuzz -G Ninja -DQV_FUZZ=ON -DQV_WINDOWS=OFF -DQV_BUILD_TESTS=OFF \
	  -DQV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Release \
	  "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -gline-tables-only -fdebug-prefix-map=$(CURDIR)=." > /dev/null
	@cmake --build $(BUILD_DIR)-fuzz -j $(JOBS)
	@tools/run-fuzzers $(BUILD_DIR)-fuzz $(FUZZ_SECONDS)

# CI's short pass: every target for a few seconds from a fixed seed.
fuzz-smoke:
	@FUZZ_SEED=1 $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$${FUZZ_SMOKE_SECONDS:-8}

# The benchmark programs, then the whole-process benchmarks against the reference programs
# (bench/*.sh: ngspice, vvp; whole_process.sh is their shared part).
bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b; done
	@for s in bench/*.sh; do [ "$$s" = bench/whole_process.sh ] || { echo "== $$s"; sh $$s $(BUILD_DIR)/app/quasivolt; }; done
	@echo "== MODELS=bsim3 bench/ring_oscillator_101.sh"; MODELS=bsim3 sh bench/ring_oscillator_101.sh $(BUILD_DIR)/app/quasivolt

clean:
	@rm -rf $(BUILD_DIR)
