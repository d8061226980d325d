# Two commands do everything: `make run` and `make test`. Both install missing Debian packages first.
# `make check-sanitizers` runs every test again under the address and undefined-behaviour sanitisers;
# `make fuzz` runs each reader's fuzz program for FUZZ_SECONDS (clang).
BUILD_DIR ?= build
ARGS ?=
JOBS ?= $(shell nproc)
EXAMPLE ?= examples/board.kvplexa
# The design road of `make run` and `make firmware`: the touch board's configuration and design, with the example
# library chosen on the command line (so its tool programs may run).
DESIGN_CONFIG ?= examples/designs/touch.kvplexa
DESIGN ?= examples/designs/touch-board.orvia
DESIGN_LIBRARY ?= $(CURDIR)/examples/devicesupport/libraries/devicesupport.xml
DESIGN_TOOLS ?= $(CURDIR)/examples/devicesupport/tools
# The board's firmware build: the example library's device headers and the middleware stand-in with the board program.
DEVICE_HEADERS ?= examples/devicesupport/libraries/korpa-1.0/include
FIRMWARE_SOURCES ?= examples/firmware
FIRMWARE_DIR := $(BUILD_DIR)/firmware
ARM_CC ?= arm-none-eabi-gcc
ARM_SIZE ?= arm-none-eabi-size
# Every object of the board, generated or not, is held to the strict warning set; the link keeps only what the
# program reaches and takes the C library's small variant.
FIRMWARE_WARNINGS := -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wstrict-prototypes \
	-Wmissing-prototypes -Wcast-align -Wundef -Werror
ARM_CFLAGS ?= -mcpu=cortex-m0plus -mthumb -std=c99 -Os -ffunction-sections -fdata-sections $(FIRMWARE_WARNINGS)
ARM_LDFLAGS ?= -mcpu=cortex-m0plus -mthumb --specs=nano.specs -nostartfiles -Wl,--gc-sections \
	-T $(FIRMWARE_SOURCES)/tvk52a.ld

PACKAGES := cmake g++ clang lld ninja-build make qtbase5-dev libqt5xmlpatterns5-dev libboost-dev zlib1g-dev \
	libthrift-dev thrift-compiler bison flex libgtest-dev libgmock-dev libbenchmark-dev ccache xvfb \
	poppler-utils xauth libmuparser-dev libcadical-dev strace gdb libjemalloc2 libfontconfig-dev libfreetype-dev fonts-urw-base35

SCREENSHOT_PACKAGES := xvfb xauth xdotool x11-apps netpbm

FIRMWARE_PACKAGES := gcc-arm-none-eabi libnewlib-arm-none-eabi

PROGRAM := $(BUILD_DIR)/bin/plexa-configurator
RUN_DIR := $(BUILD_DIR)/run

.PHONY: all deps configure build program run firmware test check-headers bench screenshots drawings clean check-sanitizers fuzz

all: build

# install-missing(packages): installs those of the Debian packages that are not installed yet.
define install-missing
	@missing=""; for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		sudo=""; [ "$$(id -u)" -eq 0 ] || sudo="sudo"; \
		$$sudo apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES))

# The build's compilers: clang compiles this code in about half the processor time GCC takes, and reads only what
# each source uses of the precompiled header. A build folder keeps the compilers it was first configured with.
BUILD_CC ?= clang
BUILD_CXX ?= clang++

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_C_COMPILER=$(BUILD_CC) -DCMAKE_CXX_COMPILER=$(BUILD_CXX)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# design-copies(folder): copies the touch board's configuration and design (under its own name) into the folder.
define design-copies
	mkdir -p $(1) && cp $(DESIGN_CONFIG) $(DESIGN) $(1)/
endef

# design-road(folder): runs the design road on the copies in the folder: the Plexa sources, the pins written back
# into the design, the design saved and its hardware sources generated, all into the folder's GeneratedSource.
define design-road
	QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} \
		$(PROGRAM) --generate --config $(1)/$(notdir $(DESIGN_CONFIG)) \
		--design $(1)/$(notdir $(DESIGN)) --library $(DESIGN_LIBRARY) --tools $(DESIGN_TOOLS)
endef

# The program and what it needs to run (its libraries and the user guide), without the tests and benchmarks.
program: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target plexa-configurator kv_user_guide

# The main job: a headless generate of the bundled example, then the design road, all on copies under the build
# folder so that the examples are never rewritten. ARGS="..." replaces the default arguments. "Wrote:" lists the
# files the runs wrote (newer than a mark set once the copies are made), not the copies left alone.
run: program
	@if [ -n "$(ARGS)" ]; then \
		$(PROGRAM) $(ARGS); \
	else \
		rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR) && cp $(EXAMPLE) $(RUN_DIR)/ && \
		$(call design-copies,$(RUN_DIR)/design) && touch $(RUN_DIR)/.copied && \
		QT_QPA_PLATFORM=$${QT_QPA_PLATFORM:-offscreen} \
			$(PROGRAM) --generate --config $(RUN_DIR)/$(notdir $(EXAMPLE)) && \
		$(call design-road,$(RUN_DIR)/design) && \
		echo "Wrote:" && find $(RUN_DIR) -type f -newer $(RUN_DIR)/.copied | sort | sed 's/^/  /'; \
	fi

# The board's firmware from one design road (on copies in $(FIRMWARE_DIR)/design): every generated source of both
# sets, the board program, the middleware's stand-in and the part's start-up and system file compiled for the
# Cortex-M0+ and linked into $(FIRMWARE_DIR)/board.elf with the part's linker script; the size of the program ends
# the run.
firmware: program
	$(call install-missing,$(FIRMWARE_PACKAGES))
	@rm -rf $(FIRMWARE_DIR) && $(call design-copies,$(FIRMWARE_DIR)/design) && \
	$(call design-road,$(FIRMWARE_DIR)/design) && \
	mkdir -p $(FIRMWARE_DIR)/obj && \
	for source in $(FIRMWARE_DIR)/design/GeneratedSource/*.c $(FIRMWARE_SOURCES)/*.c; do \
		object=$(FIRMWARE_DIR)/obj/$$(basename $$source .c).o; \
		$(ARM_CC) $(ARM_CFLAGS) -I $(FIRMWARE_DIR)/design/GeneratedSource -I $(DEVICE_HEADERS) \
			-I $(FIRMWARE_SOURCES) -c $$source -o $$object || exit 1; \
	done && \
	$(ARM_CC) $(ARM_LDFLAGS) $(FIRMWARE_DIR)/obj/*.o -o $(FIRMWARE_DIR)/board.elf && \
	$(ARM_SIZE) $(FIRMWARE_DIR)/board.elf

# CTest counts a test that runs programs side by side as no more than JOBS processors, but does not tell the test
# its parallel level: KV_TEST_JOBS does, so that such a test starts no more runs at once than that.
test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen KV_TEST_JOBS=$(JOBS) ctest --output-on-failure -j $(JOBS)

# Compiles every header of the tree alone, without the precompiled header; a failure names the header.
check-headers: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target check-headers

# The benchmark programs alone, built for speed in a folder of their own ($(BENCH_BUILD_DIR), Release, no tests),
# run quietly with their figures in JSON files; a table of the ratios ends the run (scripts/bench-table.cmake).
BENCH_BUILD_DIR ?= build-release

bench: deps
	@[ -f $(BENCH_BUILD_DIR)/build.ninja ] || \
		cmake -S . -B $(BENCH_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF >/dev/null
	@echo "Building the benchmarks (Release) in $(BENCH_BUILD_DIR) ..."
	@cmake --build $(BENCH_BUILD_DIR) -j $(JOBS) --target kv_benchmarks >$(BENCH_BUILD_DIR)/build.log 2>&1 || \
		{ cat $(BENCH_BUILD_DIR)/build.log; exit 1; }
	@scripts/bench.sh $(BENCH_BUILD_DIR)

# A picture of each tab of the window on the bundled example, taken under a virtual display.
screenshots: build
	$(call install-missing,$(SCREENSHOT_PACKAGES))
	scripts/screenshots.sh $(BUILD_DIR)/screenshots

# The example library's package and block-diagram drawings as PNG and JSON, in $(BUILD_DIR)/drawings.
drawings: configure
	JOBS=$(JOBS) scripts/drawings.sh $(BUILD_DIR) $(BUILD_DIR)/drawings

clean:
	rm -rf $(BUILD_DIR)

# Every test built with the address and undefined-behaviour sanitisers, in a build folder of its own so that the
# plain build stays as it is; optimised with line tables (RelWithDebInfo), so that each report names its lines.
# Benchmarks are left out: their figures mean nothing under the sanitisers.
SANITIZER_BUILD_DIR ?= build-sanitizers
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt:print_suppressions=0 \
	KV_XVFB_TIME_LIMIT=540

check-sanitizers: deps
	cmake -S . -B $(SANITIZER_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZERS=ON \
		-DKV_BUILD_BENCH=OFF >/dev/null
	$(SANITIZER_ENV) cmake --build $(SANITIZER_BUILD_DIR) -j $(JOBS)
	cd $(SANITIZER_BUILD_DIR) && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen KV_TEST_JOBS=$(JOBS) \
		ctest --output-on-failure -j $(JOBS)

# Each reader's libFuzzer program, built with clang in build-fuzz, run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 300
fuzz: deps
	scripts/fuzz.sh $(FUZZ_SECONDS)
