# The hooks of BRKFLAG.COM: a DOS kernel that looks at the BIOS break flag
# (bit 7 of 0040:0071) on console calls and a keyboard that sets it with
# Ctrl-Break. Plain 16-bit code on the caller's stack; data through CS.

    .code16gcc
    .section .text.brkflag, "ax", @progbits

# int 21h. Functions 01h to 0Ch (06h included): while the flag is set,
# discard the type-ahead, show ^C and call int 23h, as such a kernel does; an
# IRET from int 23h lets the call go on, a RETF with carry ends the program.
# After 8 calls the flag is cleared here, so that a handler which never
# clears it fails its case instead of hanging the session. 4Ch: copy the
# vector table as the program leaves it to brkVectorsAtExit.
    .globl brkInt21Hook
brkInt21Hook:
    cmpb    $0x4C, %ah
    je      .Lexit
    cmpb    $0x01, %ah
    jb      .Lchain
    cmpb    $0x0C, %ah
    ja      .Lchain
.Lcheck:
    pushw   %ds
    pushw   $0x40
    popw    %ds
    testb   $0x80, 0x71
    jz      .Lclear
    cmpb    $8, %cs:brkCalls
    jb      .Lbreak
    andb    $0x7F, 0x71
.Lclear:
    popw    %ds
    jmp     .Lchain
.Lbreak:
    pushw   %ax
    movw    0x1C, %ax           # the BIOS ring: head = tail
    movw    %ax, 0x1A
    popw    %ax
    popw    %ds
    incb    %cs:brkCalls
    pushw   %ax
    pushw   %dx
    movb    $0x06, %ah
    movb    $'^', %dl
    pushfw
    lcallw  *%cs:brkOldInt21
    movb    $'C', %dl
    pushfw
    lcallw  *%cs:brkOldInt21
    movb    $13, %dl
    pushfw
    lcallw  *%cs:brkOldInt21
    movb    $10, %dl
    pushfw
    lcallw  *%cs:brkOldInt21
    popw    %dx
    popw    %ax
    movw    %sp, %cs:brkStack
    clc
    int     $0x23
    movw    %cs:brkStack, %sp   # a RETF left its flags behind
    jnc     .Lcheck
    movw    $0x4C00, %ax
.Lexit:
    pushw   %ds
    pushw   %es
    pushw   %si
    pushw   %di
    pushw   %cx
    pushw   %cs
    popw    %es
    xorw    %si, %si
    movw    %si, %ds
    movw    $brkVectorsAtExit, %di
    movw    $512, %cx
    cld
    rep movsw
    popw    %cx
    popw    %di
    popw    %si
    popw    %es
    popw    %ds
    movb    $1, %cs:brkExitSeen
.Lchain:
    ljmpw   *%cs:brkOldInt21

# int 16h. A key check (01h, 11h) or read (00h, 10h) that finds the key
# 0000h sets the flag, as the BIOS does when Ctrl-Break is pressed.
    .globl brkInt16Hook
brkInt16Hook:
    cmpb    $0x00, %ah
    je      .Lread
    cmpb    $0x10, %ah
    je      .Lread
    cmpb    $0x01, %ah
    je      .Lpeek
    cmpb    $0x11, %ah
    je      .Lpeek
    ljmpw   *%cs:brkOldInt16
.Lpeek:
    pushfw
    lcallw  *%cs:brkOldInt16
    pushfw
    jz      .Lback              # no key waiting
    jmp     .Lkey
.Lread:
    pushfw
    lcallw  *%cs:brkOldInt16
    pushfw
.Lkey:
    testw   %ax, %ax
    jnz     .Lback
    pushw   %ds
    pushw   $0x40
    popw    %ds
    orb     $0x80, 0x71
    popw    %ds
.Lback:
    popfw
    lretw   $2                  # with the flags of the BIOS's answer

# DOS's own int 23h: end the program.
    .globl brkDefaultInt23
brkDefaultInt23:
    movb    $1, %cs:brkEndedByBreak
    movw    $0x4C00, %ax
    int     $0x21

    .section .data.brkflag, "aw", @progbits
    .globl brkOldInt21, brkOldInt16, brkCalls, brkEndedByBreak, brkExitSeen
brkOldInt21:     .long 0
brkOldInt16:     .long 0
brkStack:        .word 0
brkCalls:        .byte 0
brkEndedByBreak: .byte 0
brkExitSeen:     .byte 0

    .section .note.GNU-stack, "", @progbits
