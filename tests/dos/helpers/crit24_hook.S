# The int 21h hook of CRIT24.COM. Plain 16-bit code on the caller's stack;
# its own data through CS.

    .code16gcc
    .section .text.crit24, "ax", @progbits

    .globl critInt21Hook
critInt21Hook:
    # The program's first call after a handler that unwound.
    cmpb    $0, %cs:critUnwound
    je      2f
    cmpb    $0, %cs:critAfterSeen
    jne     2f
    movb    $1, %cs:critAfterSeen
    movb    %ah, %cs:critAfterUnwind
2:  cmpb    $0x59, %ah
    jne     1f
    cmpb    $0, %cs:critRaised
    je      .Lchain
    cmpw    $0, %cs:critExtended
    je      .Lchain
    movw    %cs:critExtended, %ax
    movw    $0x0D02, %bx        # class: unknown, action: abort
    movb    $1, %ch             # locus: unknown
    iretw
1:  cmpb    $0, %cs:critRaised
    jne     .Lchain
    cmpb    %cs:critFunction, %ah
    jne     .Lchain
    decw    %cs:critCountdown
    jnz     .Lchain
    # DOS's frame: the caller's registers, AX on top.
    pushw   %es
    pushw   %ds
    pushw   %bp
    pushw   %di
    pushw   %si
    pushw   %dx
    pushw   %cx
    pushw   %bx
    pushw   %ax
    movb    $1, %cs:critRaised
    # The program's return from this int 21h leads through critUnwoundAt, so
    # that a handler which leaves DOS by that return, unanswered, is seen.
    movw    %sp, %bp
    movw    18(%bp), %ax
    movw    %ax, %cs:critCallerIp
    movw    20(%bp), %ax
    movw    %ax, %cs:critCallerCs
    movw    $critUnwoundAt, 18(%bp)
    movw    %cs, 20(%bp)
    movb    %cs:critFlags, %ah
    movb    $2, %al             # drive C
    movw    %cs:critCode, %di
    movw    %cs, %bp
    movw    $critDeviceHeader, %si
    int     $0x24
    movb    $1, %cs:critReturned
    movb    %al, %cs:critAnswer
    # Answered: the program's own return again (BX and BP come back below).
    movw    %sp, %bp
    movw    %cs:critCallerIp, %bx
    movw    %bx, 18(%bp)
    movw    %cs:critCallerCs, %bx
    movw    %bx, 20(%bp)
    cmpb    $1, %al
    je      .Lretry
    cmpb    $2, %al
    je      .Labort
    cmpb    $3, %al
    je      .Lfail
    # ignore: the call counts as done
    popw    %ax
    popw    %bx
    popw    %cx
    popw    %dx
    popw    %si
    popw    %di
    popw    %bp
    popw    %ds
    popw    %es
    xorw    %ax, %ax
    pushw   %bp
    movw    %sp, %bp
    andw    $0xFFFE, 6(%bp)
    popw    %bp
    iretw
.Lfail:
    popw    %ax
    popw    %bx
    popw    %cx
    popw    %dx
    popw    %si
    popw    %di
    popw    %bp
    popw    %ds
    popw    %es
    movw    $0x53, %ax
    pushw   %bp
    movw    %sp, %bp
    orw     $1, 6(%bp)
    popw    %bp
    iretw
.Lretry:
    popw    %ax
    popw    %bx
    popw    %cx
    popw    %dx
    popw    %si
    popw    %di
    popw    %bp
    popw    %ds
    popw    %es
.Lchain:
    ljmpw   *%cs:critOldInt21
.Labort:
    movw    $0x4C02, %ax
    pushfw
    lcallw  *%cs:critOldInt21

# Reached by the handler's IRET when it unwound; the flags it gave back stay.
critUnwoundAt:
    movb    $1, %cs:critUnwound
    ljmpw   *%cs:critCallerIp

    .section .data.crit24, "aw", @progbits
    .globl critFunction, critCountdown, critCode, critFlags, critDeviceAttribute
    .globl critExtended, critRaised, critReturned, critAnswer, critOldInt21
    .globl critUnwound, critAfterSeen, critAfterUnwind
critOldInt21:        .long 0
critCallerIp:        .word 0     # the program's return from the int 21h
critCallerCs:        .word 0     # that raised the error (IP, then CS)
critCountdown:       .word 1
critCode:            .word 0
critExtended:        .word 0
critFunction:        .byte 0
critFlags:           .byte 0
critRaised:          .byte 0
critReturned:        .byte 0
critAnswer:          .byte 0
critUnwound:         .byte 0
critAfterSeen:       .byte 0
critAfterUnwind:     .byte 0
    .balign 2
# A device header: next pointer, attribute, strategy, interrupt, name.
critDeviceHeader:
    .word   0xFFFF, 0xFFFF
critDeviceAttribute:
    .word   0
    .word   0, 0
    .ascii  "CRIT24  "

    .section .note.GNU-stack, "", @progbits
