# The int 16h hook of KEYS.COM: before every keyboard call, move waiting keys
# from keysQueue into the BIOS ring (0040:001A head, 001C tail, buffer from
# 0040:0080 to 0040:0082), then continue in the BIOS. A pause mark (FFFFh)
# in the queue holds the keys after it back until a keyboard call finds the
# ring empty (DOS's flush tests the ring directly, so keys after a pause
# survive a flush and arrive at the read that follows it). It runs on whatever
# stack the caller has (DOS's own, for 0C07h), so it is plain 16-bit code
# that reaches its data through CS.

    .code16gcc
    .section .text.keys, "ax", @progbits

    .globl keysInt16Hook
keysInt16Hook:
    calll   keysRefillRing
    ljmpw   *%cs:keysOldInt16

    .globl keysRefillRing
keysRefillRing:
    pushw   %ax
    pushw   %bx
    pushw   %cx
    pushw   %si
    pushw   %es
    movw    $0x40, %ax
    movw    %ax, %es
.Lnext:
    movw    %cs:keysQueueNext, %si
    cmpw    %cs:keysQueueEnd, %si
    jae     .Ldone
    cmpw    $0xFFFF, %cs:(%si)
    jne     2f
    movw    %es:0x1C, %bx
    cmpw    %es:0x1A, %bx
    jne     .Ldone              # keys still waiting: hold back
    addw    $2, %si             # found empty: the pause is over
    movw    %si, %cs:keysQueueNext
    jmp     .Lnext
2:  movw    %es:0x1C, %bx
    movw    %bx, %cx
    addw    $2, %cx
    cmpw    %es:0x82, %cx
    jb      1f
    movw    %es:0x80, %cx
1:  cmpw    %es:0x1A, %cx
    je      .Ldone              # the ring is full
    movw    %cs:(%si), %ax
    movw    %ax, %es:(%bx)
    movw    %cx, %es:0x1C
    addw    $2, %si
    movw    %si, %cs:keysQueueNext
    jmp     .Lnext
.Ldone:
    popw    %es
    popw    %si
    popw    %cx
    popw    %bx
    popw    %ax
    retl

    .section .data.keys, "aw", @progbits
    .globl keysQueueNext, keysQueueEnd, keysOldInt16
keysQueueNext: .word 0
keysQueueEnd:  .word 0
keysOldInt16:  .long 0

    .section .note.GNU-stack, "", @progbits
