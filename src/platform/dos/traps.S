# The program's own interrupt handlers: divide error (int 0), overflow
# (int 4, INTO) and DOS's critical error (int 24h), whose addresses
# Process::handlerAddress hands out and the lifecycle installs; and DOS's
# Ctrl-Break interrupt (int 23h), which DosProcess takes for the run.

    .code16gcc
    .section .text.traps, "ax", @progbits

# Divide error and overflow arise in the program's own code, on its stack:
# continue in C++ (which raises the failure and never comes back) with
# interrupts on again, since the termination may wait for a key.
    .globl dosDivideErrorEntry
dosDivideErrorEntry:
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movzwl  %sp, %esp
    cld
    sti
    calll   dosDivideErrorTrap

    .globl dosOverflowEntry
dosOverflowEntry:
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movzwl  %sp, %esp
    cld
    sti
    movzwl  (%esp), %eax        # the offset after the INTO
    pushl   %eax
    calll   dosOverflowTrap

# Critical error. On entry AH holds DOS's flags (bit 7 not a disk, bit 3
# "fail" allowed, DOS 3.1 and later), DI's low byte the error, BP:SI the
# device header. The stack holds, from the top: IP CS FLAGS into DOS; the
# program's AX BX CX DX SI DI BP DS ES at its int 21h; IP CS FLAGS of that
# int 21h. The handler records the error in dosCriticalRecord for the file
# wrapper. Only DOS functions 01h-0Ch, 30h and 59h may be called here.
#
# When DOS allows it, the answer is "fail" (AL = 3) and DOS returns from the
# call with carry set. Otherwise "abort" would end the program behind the
# termination's back, so the handler leaves DOS instead: drops its own frame
# and DOS's copy of the registers and returns right after the program's
# int 21h with carry set (the wrapper then settles DOS with a call above 0Ch).
# While the disk reset runs (the ignoring byte), the answer is "ignore".
    .set    recPending, dosCriticalRecord
    .set    recUnwound, dosCriticalRecord + 1
    .set    recCode, dosCriticalRecord + 2
    .set    recFlags, dosCriticalRecord + 3
    .set    recAttribute, dosCriticalRecord + 4
    .set    recExtended, dosCriticalRecord + 6
    .set    recIgnoring, dosCriticalRecord + 8

    .globl dosCriticalErrorEntry
dosCriticalErrorEntry:
    pushw   %ds
    pushw   %es
    pushw   %bx
    pushw   %cx
    pushw   %dx
    pushw   %si
    pushw   %di
    pushw   %bp
    movw    %cs, %bx
    movw    %bx, %ds
    cmpb    $0, recIgnoring
    jne     .Lignore
    movb    %ah, recFlags
    movw    %di, %bx
    movb    %bl, recCode
    movw    %bp, %es
    movw    %es:4(%si), %bx
    movw    %bx, recAttribute
    movw    $0, recExtended
    pushw   %ax
    movb    $0x30, %ah          # version: 59h needs DOS 3.0
    int     $0x21
    cmpb    $3, %al
    jb      .Lrecorded
    movb    $0x59, %ah          # extended error; destroys DS ES CL DX SI DI BP
    xorw    %bx, %bx
    int     $0x21
    movw    %cs, %bx
    movw    %bx, %ds
    movw    %ax, recExtended
.Lrecorded:
    popw    %ax
    movb    $1, recPending
    testb   $0x08, %ah
    jz      .Lunwind
    movb    $3, %al             # fail
    jmp     .Lanswer
.Lignore:
    movb    $0, %al
.Lanswer:
    popw    %bp
    popw    %di
    popw    %si
    popw    %dx
    popw    %cx
    popw    %bx
    popw    %es
    popw    %ds
    iretw
.Lunwind:
    movb    $1, recUnwound
    popw    %bp
    popw    %di
    popw    %si
    popw    %dx
    popw    %cx
    popw    %bx
    popw    %es
    popw    %ds
    addw    $6, %sp             # DOS's call of int 24h
    popw    %ax                 # the program's registers at its int 21h
    popw    %bx
    popw    %cx
    popw    %dx
    popw    %si
    popw    %di
    popw    %bp
    popw    %ds
    popw    %es
    pushw   %bp
    movw    %sp, %bp
    orw     $1, 6(%bp)          # carry in the FLAGS that IRET gives back
    popw    %bp
    iretw

# Ctrl-Break, called by DOS inside a console call with the caller's
# registers. Every register is kept and IRET lets DOS go on with the call.
    .globl dosBreakEntry
dosBreakEntry:
    pushw   %ds
    pushw   $0x40
    popw    %ds
    andb    $0x7F, 0x71         # the BIOS break flag
    popw    %ds
    movb    $1, %cs:dosBreakPending
    iretw

    .section .note.GNU-stack, "", @progbits
