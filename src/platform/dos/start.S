# The first bytes of every DOS program of this project (.COM, origin 100h).
#
# The processor test comes first and is 8086-safe (explicit 16-bit operand
# sizes, short jumps only): g++ -m16 code needs a 386. FLAGS bits 12-15 read
# back as ones on an 8086/8088 and as zeros on a 286 in real mode.
#
# Then: CS into DS, ES, SS (DOS already sets them so for a .COM; made sure),
# the upper half of ESP cleared (gcc's 32-bit addressing uses all of ESP),
# the direction flag cleared, .bss zeroed (DOS leaves whatever was in memory),
# and the C++ entry dosMain called. It does not return.

    .code16gcc
    .section .start, "ax", @progbits
    .globl _start
_start:
    pushfw
    popw    %ax
    movw    %ax, %cx
    andw    $0x0FFF, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    andw    $0xF000, %ax
    cmpw    $0xF000, %ax
    je      .Lbefore386
    movw    %cx, %ax
    orw     $0xF000, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    pushw   %cx
    popfw
    testw   $0xF000, %ax
    jnz     .L386
.Lbefore386:
    pushw   %cx
    popfw
    movw    $.Lneeds386, %dx
    movb    $0x09, %ah
    int     $0x21
    movw    $0x4C01, %ax        # exit status 1: refused
    int     $0x21
    int     $0x20               # DOS 1 has no 4Ch
.L386:
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movw    %ax, %ss
    movzwl  %sp, %esp
    cld
    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorw    %ax, %ax
    rep stosb
    calll   dosMain
    int     $0x20
.Lneeds386:
    .ascii  "Requires a 386 or later\r\n$"

    .section .note.GNU-stack, "", @progbits
