/* A DOS .COM: one segment, loaded at offset 100h behind the program segment
   prefix. Linked to ELF first (so that --gc-sections works), then made flat
   with objcopy -O binary. The start stub comes first; the main routine's own
   code (launcher.cpp's functions) lies between __launcher_start and
   __launcher_end, which tells the overflow trap apart from one inside a
   service. The code is generated at the link from the whole program, where no
   input file is launcher.cpp's own: its functions are found by their sections,
   one per function (-ffunction-sections), named after the function and any
   clone of it (tests/dos/launcher_range.sh checks what lies between). Every section that
   has no place here is an error (--orphan-handling=error): a .init_array
   would mean a global constructor, which nothing here would run. */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.start))
        __launcher_start = .;
        *(.text._ZN7kestrin11runLauncher* .text._ZN7kestrin11commandTail*
          .text._ZN7kestrin15decodeSysopName*)
        __launcher_end = .;
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
        *(.data.rel.ro .data.rel.ro.*)
    }
    .data : {
        *(.data .data.*)
    }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    __image_end = .;
    /DISCARD/ : {
        *(.got) *(.got.plt) *(.iplt) *(.igot.plt) *(.rel.*) *(.eh_frame) *(.comment) *(.note*)
    }
}

/* The stack grows down from FFFEh; the image and .bss must leave it room. */
ASSERT(__image_end <= 0xC000, "KESTRIN image and .bss leave less than 16 KB of stack")
